/*
 * Tests how long cell values are shortened for display. A value up to a fixed number of characters
 * is shown whole, and a longer one shows its beginning, an ellipsis and the size of the complete
 * value. Lengths are counted in UTF-8 characters but sizes in bytes, and the tests use characters
 * of two and three bytes to keep the two apart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/CellText.h"
#include "platform/TextUtil.h"

namespace stilbrook {
namespace {

// The tests build their values around this limit, but the expected "301 bytes" below is written
// out and holds for a limit of 300.
constexpr std::size_t kShown = TCellText::kShownCharacters;

TEST(CellTextTest, AShortValueIsShownWhole) {
    const std::string exactly(kShown, 'a');
    EXPECT_FALSE(TCellText::IsCut(exactly));
    EXPECT_EQ(TCellText::Shown(exactly), exactly);
    EXPECT_EQ(TCellText::Shown(""), "");
    // 300 characters of two bytes each: more bytes than characters shown, still whole.
    std::string accented;
    for (std::size_t i = 0; i < kShown; ++i) accented += "\xC3\xA9";
    EXPECT_FALSE(TCellText::IsCut(accented));
    EXPECT_EQ(TCellText::Shown(accented), accented);
}

TEST(CellTextTest, ALongValueShowsItsFirstCharactersAndItsSize) {
    // The total is 17 * 1024 * 1024 bytes including the part shown, so the size describes the
    // complete value and not what was left out.
    std::string value = std::string(kShown, 'x') + std::string(17 * 1024 * 1024 - kShown, 'y');
    EXPECT_TRUE(TCellText::IsCut(value));
    EXPECT_EQ(TCellText::Shown(value), std::string(kShown, 'x') + "\xE2\x80\xA6 (17.0 MB)");
    EXPECT_EQ(TCellText::Shown(std::string(kShown + 1, 'z')), std::string(kShown, 'z') + "\xE2\x80\xA6 (301 bytes)");
}

TEST(CellTextTest, ACutNeverSplitsACharacter) {
    std::string value;
    for (std::size_t i = 0; i < kShown + 5; ++i) value += "\xE2\x82\xAC";  // the euro sign
    const std::string shown = TCellText::Shown(value);
    const std::string size = " (" + TCellText::Size(value.size()) + ")";
    // Asserted because the next step removes the size from the end by its length alone.
    ASSERT_EQ(shown.substr(shown.size() - size.size()), size);
    const std::string text = shown.substr(0, shown.size() - size.size());
    // The ellipsis takes three bytes but counts as one character. A character cut in half would
    // upset this count or the byte comparison below.
    EXPECT_EQ(Utf8Length(text), kShown + 1) << "the characters shown and the ellipsis";
    EXPECT_EQ(text.substr(0, kShown * 3), value.substr(0, kShown * 3));
}

TEST(CellTextTest, AHexadecimalValueGivesTheSizeOfItsBytes) {
    // Two hexadecimal digits stand for one byte, so 6 MB of digits are reported as 3.0 MB.
    const std::string hex(2 * 3 * 1024 * 1024, 'A');
    EXPECT_EQ(TCellText::Shown(hex, true), std::string(kShown, 'A') + "\xE2\x80\xA6 (3.0 MB)");
}

TEST(CellTextTest, ACutIsToldFromAValueThatOnlyLooksAlike) {
    EXPECT_TRUE(TCellText::IsShownCut(TCellText::Shown(std::string(5000, 'v'))));
    EXPECT_TRUE(TCellText::IsShownCut(TCellText::Shown(std::string(kShown + 1, 'v'))));
    EXPECT_FALSE(TCellText::IsShownCut(TCellText::Shown("short")));
    EXPECT_FALSE(TCellText::IsShownCut(""));
    // The ending alone does not make a cut, because a real one has the full number of shown
    // characters before it.
    EXPECT_FALSE(TCellText::IsShownCut("a few words\xE2\x80\xA6 (2.0 MB)")) << "too short to be a cut";
}

TEST(CellTextTest, SizesAreWrittenInTheLargestUnitBelowTheSize) {
    // One byte less than a megabyte would round to "1024.0 KB", so it moves up to "1.0 MB". The
    // 52429 extra bytes are just over 0.05 MB, enough to round 100.05 up to 100.1. The last row
    // shifts a 64-bit value because 3 GB does not fit in an int.
    const struct {
        std::uint64_t Bytes;
        const char* Text;
    } cases[] = {{0, "0 bytes"},
                 {1, "1 byte"},
                 {1023, "1023 bytes"},
                 {1024, "1.0 KB"},
                 {1536, "1.5 KB"},
                 {1024 * 1024 - 1, "1.0 MB"},
                 {17825792, "17.0 MB"},
                 {100 * 1024 * 1024 + 52429, "100.1 MB"},
                 {std::uint64_t{3} << 30, "3.0 GB"}};
    for (const auto& c : cases) EXPECT_EQ(TCellText::Size(c.Bytes), c.Text) << c.Bytes;
}

}  // namespace
}  // namespace stilbrook
