#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "base/ExceptionReport.h"
#include "base/ExceptionStat.h"
#include "base/Outputer.h"
#include "log/DebugHelper.h"
#include "log/FileLogAppender.h"
#include "log/Log.h"
#include "log/LogTime.h"
#include "log/Logger.h"
#include "log/MemoryLogAppender.h"
#include "platform/Exceptions.h"
#include "support/TempDir.h"

namespace stilbrook {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// Records what it receives, for checking level filtering and prefixes.
class RecordingAppender : public TLogAppender {
public:
    void Write(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

TEST(LogLevelTest, PrefixesOfEveryLevel) {
    const std::pair<int, std::string> cases[] = {
        {0, "[debug]\t"}, {1, "[info]\t"}, {2, "[warn]\t"},
        {3, "[error]\t"}, {4, "[fatal]\t"}, {7, "[debug]\t"}};
    for (const auto& [value, prefix] : cases) {
        EXPECT_EQ(LogLevelPrefix(static_cast<LogLevel>(value)), prefix) << "level " << value;
    }
}

TEST(LoggerTest, LoggerWithoutAppendersAcceptsEveryCall) {
    TLogger logger;
    EXPECT_NO_THROW({
        logger.Debug("d");
        logger.Info("i");
        logger.Error("e");
        logger.Fatal("f");
    });
}

TEST(LoggerTest, LinesReachOnlyAppendersWhoseLevelAdmitsThem) {
    TLogger logger;
    RecordingAppender errorOnly;
    errorOnly.SetLevel(LogLevel::Error);
    RecordingAppender everything;
    logger.AddAppender(&errorOnly);
    logger.AddAppender(&everything);

    logger.Error("broken");
    logger.Debug("detail");

    EXPECT_EQ(errorOnly.lines, (std::vector<std::string>{"[error]\tbroken"}));
    EXPECT_EQ(everything.lines, (std::vector<std::string>{"[error]\tbroken", "[debug]\tdetail"}));
    logger.RemoveAppender(&errorOnly);
    logger.Fatal("last");
    EXPECT_EQ(errorOnly.lines.size(), 1u);
    EXPECT_EQ(everything.lines.back(), "[fatal]\tlast");
}

TEST(LogRegistryTest, NamesIgnoreCaseAndDefaultIsGlobal) {
    EXPECT_EQ(&TLog::GetLogger("GLOBAL"), &TLog::GetLogger("Global"));
    EXPECT_EQ(&TLog::GetLogger(), &TLog::GetLogger("global"));
    EXPECT_EQ(&TLog::GetLogger("CmdLine"), &TLog::GetLogger("cmdline"));
    EXPECT_NE(&TLog::GetLogger("cmdline"), &TLog::GetLogger("Global"));
}

TEST(LogTimeTest, FormatsLocalTimeWithMilliseconds) {
    std::tm local{};
    local.tm_year = 2021 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 3;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    auto when = std::chrono::system_clock::from_time_t(std::mktime(&local)) +
                std::chrono::milliseconds(45);
    EXPECT_EQ(FormatLogTime(when), "2021-01-05 14:03:07:045");
}

TEST(FileLogAppenderTest, WritesTimestampedLinesWithPrefixThroughTheLogger) {
    test::TempDir dir;
    TFileLogAppender appender(dir.File("run.log"));
    TLogger logger;
    logger.AddAppender(&appender);
    logger.Error("disk full");
    logger.Info("done");

    std::string text = ReadAll(dir.File("run.log"));
    std::regex expected(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] \[error\]\tdisk full\r\n)"
                        R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] \[info\]\tdone\r\n$)");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST(FileLogAppenderTest, RecreatesAFileDeletedBetweenLines) {
    test::TempDir dir;
    TFileLogAppender appender(dir.File("run.log"));
    appender.Append("first");
    std::filesystem::remove(dir.File("run.log"));
    appender.Append("second");
    std::string text = ReadAll(dir.File("run.log"));
    EXPECT_EQ(text.find("first"), std::string::npos);
    EXPECT_NE(text.find("] second\r\n"), std::string::npos);
}

TEST(FileLogAppenderTest, EmptyFileNameDiscardsAndUnwritableFileRaises) {
    TFileLogAppender silent("");
    EXPECT_NO_THROW(silent.Append("nothing"));

    test::TempDir dir;
    TFileLogAppender broken(dir.File("missing-folder/run.log"));
    TLogger logger;
    logger.AddAppender(&broken);
    EXPECT_THROW(logger.Error("lost"), EInOutError);
}

/// What a fallback stream received: a temporary file read back whole.
class FallbackStream {
public:
    FallbackStream() : stream_(std::tmpfile()) {}
    ~FallbackStream() { std::fclose(stream_); }
    FallbackStream(const FallbackStream&) = delete;
    FallbackStream& operator=(const FallbackStream&) = delete;

    std::FILE* Get() const { return stream_; }
    std::string Text() const {
        std::fflush(stream_);
        std::rewind(stream_);
        std::string text;
        for (int c = std::fgetc(stream_); c != EOF; c = std::fgetc(stream_)) text += static_cast<char>(c);
        return text;
    }

private:
    std::FILE* stream_;
};

const std::string kStamp = R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] )";

TEST(FileLogAppenderTest, AFullDiskIsToldOnceAndTheLinesGoOnInTheFallback) {
    FallbackStream fallback;
    TFileLogAppender appender("/dev/full");
    appender.SetFallback(fallback.Get());
    EXPECT_NO_THROW({
        appender.Append("[info]\tfirst");
        appender.Append("second");
    });
    EXPECT_TRUE(appender.Failed());
    std::regex expected("^Cannot write the log file \"/dev/full\": No space left on device; "
                        "the rest of the report goes to standard error\n" +
                        kStamp + R"(\[info\]\tfirst\n)" + kStamp + "second\n$");
    EXPECT_TRUE(std::regex_match(fallback.Text(), expected)) << fallback.Text();
}

TEST(FileLogAppenderTest, AfterAFailureLinesStayInTheFallbackEvenIfTheFileCouldBeWrittenAgain) {
    test::TempDir dir;
    FallbackStream fallback;
    TFileLogAppender appender(dir.File("later/run.log"));
    appender.SetFallback(fallback.Get());
    appender.Append("while the folder is missing");
    std::filesystem::create_directory(dir.File("later"));
    appender.Append("after it came back");

    EXPECT_FALSE(std::filesystem::exists(dir.File("later/run.log"))) << "one report is not split in two";
    std::string text = fallback.Text();
    EXPECT_EQ(text.find("Cannot write the log file \"" + dir.File("later/run.log") +
                        "\": No such file or directory; "),
              0u)
        << text;
    EXPECT_NE(text.find("] after it came back\n"), std::string::npos) << text;
}

TEST(FileLogAppenderTest, AWritableFileLeavesTheFallbackUntouched) {
    test::TempDir dir;
    FallbackStream fallback;
    TFileLogAppender appender(dir.File("run.log"));
    appender.SetFallback(fallback.Get());
    appender.Append("fine");
    EXPECT_FALSE(appender.Failed());
    EXPECT_EQ(fallback.Text(), "");
    EXPECT_NE(ReadAll(dir.File("run.log")).find("] fine\r\n"), std::string::npos);
}

TEST(FileLogAppenderTest, PrepareFileCreatesAMissingFolderOrSaysWhyTheFileCannotBeWritten) {
    test::TempDir dir;
    std::ofstream(dir.File("plain.txt")) << "x";
    std::filesystem::create_directory(dir.File("folder.log"));
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("new/deeper/run.log"), ""},
        {dir.File("run.log"), ""},
        {dir.File("folder.log"), "Is a directory"},
        {dir.File("plain.txt/run.log"), "Not a directory"},
    };
    for (const auto& [path, reason] : cases) {
        std::string expected = reason.empty() ? "" : "Cannot write the log file \"" + path + "\": " + reason;
        EXPECT_EQ(TFileLogAppender::PrepareFile(path), expected) << path;
        EXPECT_EQ(std::filesystem::is_regular_file(path), reason.empty()) << path;
    }
}

TEST(MemoryLogAppenderTest, LinesCarryTimeAndTabWithoutBrackets) {
    TMemoryLogAppender appender;
    appender.Append("[info]\thello");
    std::regex expected(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\t\[info\]\thello\r\n$)");
    EXPECT_TRUE(std::regex_match(appender.GetText(), expected)) << appender.GetText();
    appender.Clear();
    EXPECT_EQ(appender.GetText(), "");
}

TEST(MemoryLogAppenderTest, TrimsToMaxLengthOnlyOnThe1001stAppend) {
    TMemoryLogAppender appender(LogLevel::Debug, 1024);
    const std::string line(100, 'x');
    for (int i = 0; i < 1000; ++i) appender.Append(line);
    EXPECT_GT(appender.GetText().size(), 1024u) << "the limit is not enforced in between";

    appender.Append(line);
    std::string text = appender.GetText();
    EXPECT_EQ(text.size(), 1024u);
    EXPECT_EQ(text.substr(0, 6), "......");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(MemoryLogAppenderTest, WithoutLimitNothingIsTrimmed) {
    TMemoryLogAppender appender;
    for (int i = 0; i < 1100; ++i) appender.Append("line");
    EXPECT_EQ(appender.Lines().size(), 1100u);
}

TEST(DebugLogTest, GlobalDebugLinesReachTheDebugLog) {
    TDebugHelper::ClearLog();
    TLog::GetLogger().Debug("traced step");
    EXPECT_NE(TDebugHelper::GetLogText().find("[debug]\ttraced step"), std::string::npos);
    TDebugHelper::ClearLog();
    EXPECT_EQ(TDebugHelper::GetLogText(), "");
}

TEST(ExceptionStatTest, AFaultIsReportedWithTheErrorsLoggedSinceItsMarkOnly) {
    TMemoryLogAppender errorLog(LogLevel::Error, 1024);
    TLog::GetLogger().AddAppender(&errorLog);
    TExceptionStat::SetErrorLog(&errorLog);
    std::vector<std::string> reports;
    TExceptionReport::SetHandler([&](const std::string& message) { reports.push_back(message); });

    TLog::GetLogger().Error("older failure");
    const std::uint64_t mark = TExceptionStat::Mark();
    TExceptionStat::ReportFault("Fault one.", mark);
    TLog::GetLogger().Error("row failed");
    TExceptionStat::ReportFault("Fault two.", mark);
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_EQ(reports[0], "Fault one.");
    EXPECT_EQ(reports[1].rfind("Fault two.\n\n", 0), 0U) << reports[1];
    EXPECT_NE(reports[1].find("\trow failed\r\n"), std::string::npos) << reports[1];
    EXPECT_EQ(reports[1].find("older failure"), std::string::npos) << reports[1];

    TExceptionReport::SetHandler(nullptr);
    TExceptionStat::SetErrorLog(nullptr);
    TLog::GetLogger().RemoveAppender(&errorLog);
    EXPECT_EQ(TExceptionStat::Mark(), 0U);
}

class PlainOutputer : public TOutputer {
public:
    void Bind() override {}
};

TEST(OutputerTest, WriteLineUsesTheLogLineFormWithoutLevel) {
    test::TempDir dir;
    PlainOutputer outputer;
    outputer.Output("not written anywhere");
    outputer.SetLogFile(dir.File("report.log"));
    outputer.Output("Convert Finished.");
    std::regex expected(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] Convert Finished\.\r\n$)");
    std::string text = ReadAll(dir.File("report.log"));
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST(OutputerTest, ALogAppenderTakesTheLinesInsteadOfTheLogFile) {
    test::TempDir dir;
    PlainOutputer outputer;
    RecordingAppender appender;
    outputer.SetLogFile(dir.File("report.log"));
    outputer.SetLogAppender(&appender);
    outputer.Output("Start Convert");
    EXPECT_EQ(appender.lines, (std::vector<std::string>{"Start Convert"}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("report.log")));
}

}  // namespace
}  // namespace stilbrook
