/*
 * Starts the executable without a session and checks what a user sees on the console: version and
 * help on standard output with status 0, and an explanation on standard error with status 1 when
 * the window cannot be shown. No database server is needed; each run gets a private home plus the
 * display variables its test passes in.
 */
#include <gtest/gtest.h>

#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"

namespace stilbrook {
namespace {

class CommandLineTest : public ::testing::Test {
protected:
    // The pairs in display are added to the private home's environment, so a test can decide which
    // display the child finds.
    test::ProcessResult Run(const std::vector<std::string>& arguments,
                            const std::vector<std::pair<std::string, std::string>>& display = {}) {
        auto environment = dirs_.Environment();
        environment.insert(environment.end(), display.begin(), display.end());
        return test::RunProcess(STILBROOK_BINARY, arguments, environment);
    }
    test::IsolatedUserDirs dirs_;
};

TEST_F(CommandLineTest, VersionAndHelpPrintAndSucceed) {
    auto version = Run({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    // With a start position of 0, rfind can match only at the beginning, so this is a test for a
    // prefix.
    EXPECT_EQ(version.Stdout.rfind("stilbrook ", 0), 0u) << version.Stdout;

    auto help = Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Stdout.find("session=FILE"), std::string::npos) << help.Stdout;
    EXPECT_NE(help.Stdout.find("logfile=FILE"), std::string::npos);
    EXPECT_NE(help.Stdout.find("Exit status: 0"), std::string::npos);
}

TEST_F(CommandLineTest, WithoutParametersOrADisplayTheWayToRunASessionIsShown) {
    // X11, Wayland and Qt's own platform choice are all blanked, as any one of them could still
    // offer a way to open a window.
    auto result = Run({}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Stdout, "");
    EXPECT_EQ(result.Stderr.rfind("stilbrook: no display is available", 0), 0u) << result.Stderr;
    EXPECT_NE(result.Stderr.find("stilbrook session=FILE"), std::string::npos) << result.Stderr;
}

TEST_F(CommandLineTest, ADisplayThatCannotBeOpenedIsReportedInsteadOfQtsAbort) {
    // Here a display is named but expected not to answer, so the message must repeat its name and
    // still point to the session parameters.
    auto result = Run({}, {{"DISPLAY", ":97"}, {"QT_QPA_PLATFORM", ""}});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Stdout, "");
    EXPECT_EQ(result.Stderr.rfind("stilbrook: the display \":97\" cannot be opened", 0), 0u) << result.Stderr;
    EXPECT_NE(result.Stderr.find("stilbrook session=FILE"), std::string::npos) << result.Stderr;
}

}  // namespace
}  // namespace stilbrook
