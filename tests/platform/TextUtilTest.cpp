/*
 * Checks the text helpers, mostly with tables of inputs and expected results. Case handling
 * touches ASCII letters only and passes other UTF-8 bytes through, while the length helpers count
 * code points. Splitting and delimited text are also tested as round trips, because a list written
 * out must come back with the same items, empty ones included.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/TextUtil.h"

namespace stilbrook {
namespace {

using Strings = std::vector<std::string>;

TEST(TextUtilTest, SameTextIgnoresAsciiCaseOnly) {
    EXPECT_TRUE(SameText("SourceDB", "sourcedb"));
    EXPECT_TRUE(SameText("", ""));
    EXPECT_FALSE(SameText("Source", "SourceDB"));
    EXPECT_FALSE(SameText("\xC3\xA4", "\xC3\x84"));  // ä / Ä are not folded
}

// The part to look for comes first and the text second; a text shorter than the part cannot match.
TEST(TextUtilTest, StartsAndEndsTextIgnoreCase) {
    EXPECT_TRUE(StartsText("SELECT", "select * from t"));
    EXPECT_FALSE(StartsText("SELECT", "sel"));
    EXPECT_TRUE(EndsText(".INI", "session.ini"));
    EXPECT_FALSE(EndsText(".ini", "session.ini.bak"));
}

TEST(TextUtilTest, CaseMappingLeavesNonAsciiBytes) {
    EXPECT_EQ(LowerCase("MiXeD \xC3\x84"), "mixed \xC3\x84");
    EXPECT_EQ(UpperCase("MiXeD \xC3\xA4"), "MIXED \xC3\xA4");
}

TEST(TextUtilTest, TrimRemovesBlanksAndControlCharacters) {
    EXPECT_EQ(Trim(" \t value x \r\n"), "value x");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim("\"q\""), "\"q\"");
}

// Empty text gives no items at all, yet a lone separator gives two empty ones.
TEST(TextUtilTest, SplitKeepsEmptyItems) {
    EXPECT_EQ(Split("", '|'), Strings{});
    EXPECT_EQ(Split("a||b", '|'), (Strings{"a", "", "b"}));
    EXPECT_EQ(Split("|", '|'), (Strings{"", ""}));
    EXPECT_EQ(Split("abc", '|'), Strings{"abc"});
}

TEST(TextUtilTest, JoinIsTheInverseOfSplit) {
    EXPECT_EQ(Join({"a", "", "b"}, "||"), "a||||b");
    EXPECT_EQ(Join({}, ","), "");
    EXPECT_EQ(Join(Split("x;y;;z", ';'), ";"), "x;y;;z");
}

TEST(TextUtilTest, ReplaceAllReplacesEveryOccurrence) {
    EXPECT_EQ(ReplaceAll("a.b.c", ".", "::"), "a::b::c");
    // Matches are taken from the left without overlap: the first two letters become b and the last
    // a remains. An empty search text changes nothing.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("abc", "z", "x"), "abc");
}

// The five characters take 1, 2, 3, 4 and 1 bytes, 11 in all. The first three cover 6 bytes, and
// asking for more than there is returns the whole text.
TEST(TextUtilTest, Utf8LengthAndLeftCountCodePoints) {
    const std::string text = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a ä € 😀 z
    EXPECT_EQ(Utf8Length(text), 5u);
    EXPECT_EQ(Utf8Left(text, 3), "a\xC3\xA4\xE2\x82\xAC");
    EXPECT_EQ(Utf8Left(text, 0), "");
    EXPECT_EQ(Utf8Left(text, 99), text);
}

struct IntCase {
    const char* text;
    bool ok;
    long long value;
};

// Blanks around the number are allowed, but not inside it or after the sign. One more than the
// largest value fails instead of wrapping.
TEST(TextUtilTest, TryParseInt64AcceptsDecimalOnly) {
    const IntCase cases[] = {
        {"42", true, 42},
        {"  -17 ", true, -17},
        {"+8", true, 8},
        {"9223372036854775807", true, LLONG_MAX},
        {"-9223372036854775808", true, LLONG_MIN},
        {"9223372036854775808", false, 0},
        {"", false, 0},
        {"  ", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
        {"+-3", false, 0},
        {"- 3", false, 0},
        {"0x10", false, 0},
        {"+", false, 0},
    };
    for (const IntCase& c : cases) {
        // A marker that no case expects as a result: after a failure the caller's variable must
        // still hold it.
        long long value = -555;
        EXPECT_EQ(TryParseInt64(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -555) << c.text;
    }
}

struct DelimitedCase {
    Strings items;
    std::string text;
};

// Blanks, commas, quotes, tabs and empty items force quoting, and inner quotes are doubled. A list
// with one empty item is written as two quotes, which keeps it apart from the empty list.
TEST(TextUtilTest, ToDelimitedTextQuotesOnlyWhereNeeded) {
    const DelimitedCase cases[] = {
        {{}, ""},
        {{"a", "b"}, "a,b"},
        {{"a b"}, "\"a b\""},
        {{"a,b", "c"}, "\"a,b\",c"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a,\"\",b"},
        {{"tab\there"}, "\"tab\there\""},
        {{"x;y=z"}, "x;y=z"},
    };
    for (const DelimitedCase& c : cases) {
        EXPECT_EQ(ToDelimitedText(c.items), c.text);
        EXPECT_EQ(FromDelimitedText(c.text), c.items) << c.text;
    }
}

// Blanks around a comma belong to that one separator, but two commas enclose an empty item. A
// missing closing quote takes the rest of the text, and text right after a closing quote starts a
// new item.
TEST(TextUtilTest, FromDelimitedTextTreatsBlanksOutsideQuotesAsSeparators) {
    const DelimitedCase cases[] = {
        {{"a", "b", "c d"}, "a b,\"c d\""},
        {{"a", "", "b"}, "a,,b"},
        {{"a", ""}, "a,"},
        {{"", "a"}, ",a"},
        {{"a", "b"}, "  a ,  b  "},
        {{"q\"uote"}, "\"q\"\"uote\""},
        {{"open end"}, "\"open end"},
        {{"a", "b"}, "\"a\"b"},
        {{"line\nbreak", "x"}, "\"line\nbreak\",x"},
    };
    for (const DelimitedCase& c : cases) {
        EXPECT_EQ(FromDelimitedText(c.text), c.items) << c.text;
    }
}

TEST(TextUtilTest, DelimitedTextRoundTripsAwkwardItems) {
    const Strings items = {"plain", "with blank", "comma,inside", "\"quoted\"", "", "  lead", "trail  ",
                           "\xC3\xA4\xE2\x82\xAC"};
    EXPECT_EQ(FromDelimitedText(ToDelimitedText(items)), items);
}

}  // namespace
}  // namespace stilbrook
