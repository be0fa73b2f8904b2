/*
 * Runs a small command-line processor against several log file paths and checks the returned
 * status, whether the work ran, and what reached standard error. Its Process() returns the status
 * it was built with, so any other status from Execute comes from the handling of the log file. One
 * helper does the run and gathers the three values, and each test then judges them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CmdLineProcessor.h"
#include "log/Logger.h"
#include "support/TempDir.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// Logs one line on "cmdline" and answers a chosen status.
class OneLineProcessor : public TCmdLineProcessor {
public:
    explicit OneLineProcessor(TRunStatus status) : TCmdLineProcessor(nullptr), status_(status) {}

    // Stays false when Execute gives up before Process, which tells a run stopped early from one
    // that failed during its work.
    bool processed = false;

protected:
    TRunStatus Process() override {
        processed = true;
        Log().Info("the work is done");
        return status_;
    }

private:
    TRunStatus status_;
};

struct LogFileRun {
    TRunStatus status;
    bool processed;
    std::string stderrText;
};

LogFileRun RunWithLogFile(const std::string& logFile, TRunStatus processStatus) {
    OneLineProcessor processor(processStatus);
    ::testing::internal::CaptureStderr();
    TRunStatus status = processor.Execute({"logfile=" + logFile});
    // GetCapturedStderr also ends the capture, so it has to be called once for each CaptureStderr.
    return {status, processor.processed, ::testing::internal::GetCapturedStderr()};
}

TEST(CmdLineProcessorTest, AMissingFolderOfTheLogFileIsCreated) {
    test::TempDir dir;
    std::string log = dir.File("logs/nightly/run.log");
    // Partly is neither Success nor Failed, so getting it back shows that Execute hands on what
    // Process returned.
    LogFileRun run = RunWithLogFile(log, TRunStatus::Partly);
    EXPECT_EQ(run.status, TRunStatus::Partly);
    EXPECT_EQ(run.stderrText, "");
    EXPECT_NE(test::FileText(log).find("] [info]\tthe work is done\r\n"), std::string::npos);
}

TEST(CmdLineProcessorTest, AnUnwritableLogFileStopsTheRunBeforeItsWork) {
    test::TempDir dir;
    // The path is an existing directory, which cannot be opened as a file for writing.
    LogFileRun run = RunWithLogFile(dir.Path(), TRunStatus::Success);
    EXPECT_EQ(run.status, TRunStatus::Failed);
    EXPECT_FALSE(run.processed);
    EXPECT_EQ(run.stderrText, "Cannot write the log file \"" + dir.Path() + "\": Is a directory\n");
}

TEST(CmdLineProcessorTest, ALogFileThatFailsDuringTheWorkFailsTheRunWhateverTheWorkGave) {
    for (TRunStatus given : {TRunStatus::Success, TRunStatus::Partly, TRunStatus::Failed}) {
        // On Linux /dev/full opens normally and refuses writes with "no space left", so the
        // failure shows only once something is logged.
        LogFileRun run = RunWithLogFile("/dev/full", given);
        EXPECT_EQ(run.status, TRunStatus::Failed) << static_cast<int>(given);
        EXPECT_TRUE(run.processed);
        EXPECT_EQ(run.stderrText.find("Cannot write the log file \"/dev/full\": No space left on device; "
                                      "the rest of the report goes to standard error\n"),
                  0u)
            << run.stderrText;
        EXPECT_NE(run.stderrText.find("] [info]\tthe work is done\n"), std::string::npos) << run.stderrText;
    }
}

}  // namespace
}  // namespace stilbrook
