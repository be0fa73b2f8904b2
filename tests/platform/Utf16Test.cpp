/*
 * Checks conversion between UTF-8 and little-endian UTF-16 in both directions, including malformed
 * input.
 */
#include <gtest/gtest.h>

#include "platform/Utf16.h"

namespace stilbrook {
namespace {

TEST(Utf16Test, CodePointsOfEveryLengthRoundTrip) {
    const std::string text = "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";  // A ä € 😀
    // The explicit length keeps the zero bytes: three characters of 2 bytes and a surrogate pair,
    // D83D DE00, of 4.
    const std::string utf16(
        "A\0"
        "\xE4\0"
        "\xAC\x20"
        "\x3D\xD8\x00\xDE",
        10);
    EXPECT_EQ(Utf8ToUtf16Le(text), utf16);
    EXPECT_EQ(Utf16LeToUtf8(utf16), text);
}

TEST(Utf16Test, MalformedInputBecomesReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x3D\xD8" "A\0", 4)), replacement + "A");  // lone high surrogate
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x00\xDC", 2)), replacement);             // lone low surrogate
    EXPECT_EQ(Utf16LeToUtf8(std::string("A\0B", 3)), "A");                         // odd trailing byte
    EXPECT_EQ(Utf8ToUtf16Le("\xFF" "A"), std::string("\xFD\xFF" "A\0", 4));
    // Each of the two bytes is replaced on its own, giving two replacement characters.
    EXPECT_EQ(Utf8ToUtf16Le("\xC0\xAF"), std::string("\xFD\xFF\xFD\xFF", 4));  // overlong "/"
}

}  // namespace
}  // namespace stilbrook
