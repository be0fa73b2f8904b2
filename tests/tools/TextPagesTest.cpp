/*
 * Checks how TTextPages cuts a text into pages: each test builds pages from a known text and
 * compares their count, size or joined content with what went in. The texts are shaped so that a
 * different rule decides the cut each time: plain size, a line break or a character border.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/TextPages.h"

namespace stilbrook {
namespace {

std::string Joined(const TTextPages& pages) {
    std::string text;
    for (std::size_t i = 0; i < pages.Count(); ++i) text += pages.Page(i);
    return text;
}

TEST(TextPagesTest, AShortTextIsOnePage) {
    TTextPages pages("line one\nline two");
    ASSERT_EQ(pages.Count(), 1u);
    EXPECT_EQ(pages.Page(0), "line one\nline two");
    TTextPages empty;
    ASSERT_EQ(empty.Count(), 1u);
    EXPECT_EQ(empty.Page(0), "");
    EXPECT_THROW(empty.Page(1), std::exception);
}

TEST(TextPagesTest, ALongLineIsCutIntoPagesOfTheSizeAskedThatGiveItBackWhole) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "word" + std::to_string(i) + " ";
    TTextPages pages(text, 1024);
    // Rounds the division up: 7890 bytes give (7890 + 1023) / 1024 = 8 pages. The last one is
    // shorter, so the size check below leaves it out.
    EXPECT_EQ(pages.Count(), (text.size() + 1023) / 1024);
    for (std::size_t i = 0; i + 1 < pages.Count(); ++i) EXPECT_EQ(pages.Page(i).size(), 1024u) << i;
    EXPECT_EQ(Joined(pages), text);
    EXPECT_EQ(pages.Text(), text);
}

TEST(TextPagesTest, APageEndsAfterALineBreakNearItsEnd) {
    // One line is 1000 bytes, so a full page of 1024 would reach 24 bytes into the next line.
    const std::string line = std::string(999, 'a') + "\n";
    std::string text;
    for (int i = 0; i < 10; ++i) text += line;
    TTextPages pages(text, 1024);
    ASSERT_GT(pages.Count(), 1u);
    for (std::size_t i = 0; i < pages.Count(); ++i) EXPECT_EQ(pages.Page(i), line) << i;
}

TEST(TextPagesTest, APageNeverEndsInsideACharacter) {
    std::string text = "x";  // shifts every three-byte character off the page size
    // The x and 341 characters fill the first 1024 bytes exactly; the next 1024 would hold 341
    // characters and one byte of another.
    for (int i = 0; i < 2000; ++i) text += "\xE2\x82\xAC";
    TTextPages pages(text, 1024);
    ASSERT_GT(pages.Count(), 1u);
    for (std::size_t i = 1; i < pages.Count(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(pages.Page(i)[0]), 0xE2u) << "page " << i << " starts a character";
    }
    EXPECT_EQ(Joined(pages), text);
}

}  // namespace
}  // namespace stilbrook
