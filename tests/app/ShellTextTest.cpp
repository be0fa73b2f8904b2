/*
 * Quotes awkward texts for the shell and checks that a real /bin/sh hands them on unchanged and
 * that unquoting gives them back.
 */
#include <gtest/gtest.h>

#include "app/ShellText.h"
#include "support/ProcessRunner.h"

namespace stilbrook {
namespace {

const std::vector<std::string> kAwkward = {
    "", "plain", "two words", "it's", "''", "$HOME", "${x:-y}", "`id`", "$(id)", "a;b", "a|b&c",
    "back\\slash", "\"double\"", "new\nline", "tab\there", "*?[a]", "~", "-n", "#not a comment", "%"};

TEST(ShellTextTest, EveryQuotedWordReachesTheProgramUnchanged) {
    for (const auto& text : kAwkward) {
        std::string quoted = ShellQuote(text);
        // printf with '%s' adds no line end and leaves backslashes alone, so the output can be
        // compared exactly.
        test::ProcessResult result = test::RunProcess("/bin/sh", {"-c", "printf '%s' " + quoted});
        EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
        EXPECT_EQ(result.Stdout, text) << quoted;
        EXPECT_EQ(ShellUnquote(quoted), text) << quoted;
    }
}

TEST(ShellTextTest, QuotingIsTheSingleQuoteForm) {
    // The quote ends the string, follows as an escaped quote, and a new string opens: 'it' \' 's'.
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellParam("session", "/a b.uld"), "session='/a b.uld'");
    // A name with a blank cannot stand bare, so the quotes go round name and value together.
    EXPECT_EQ(ShellParam("odd name", "v"), "'odd name=v'");
}

TEST(ShellTextTest, UnquoteRefusesWhatQuoteNeverWrites) {
    for (const char* word : {"", "bare", "'open", "'a'b", "'a' 'b'", "\"x\""}) {
        EXPECT_FALSE(ShellUnquote(word)) << word;
    }
}

}  // namespace
}  // namespace stilbrook
