/*
 * Checks the file names TBadFileName builds: ForTable joins three parts with dots, ForQuery two,
 * and both end in "_bad.csv". A dot inside a part is escaped, so the plain dots are separators and
 * the number of parts can be read back. A name that is too long is cut and given a hash, which
 * also covers the text past the cut.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sqlserver/BadFileName.h"

namespace stilbrook {
namespace {

TEST(BadFileNameTest, NamesHoldDatabaseSchemaAndTableReadably) {
    struct Case {
        const char* database;
        const char* schema;
        const char* table;
        const char* file;
    };
    // An empty part becomes "_", so a part that really is "_" is written "%5F" to stay distinct.
    // "%" becomes "%25" for the same reason.
    const Case cases[] = {
        {"cc", "dbo", "R", "cc.dbo.R_bad.csv"},
        {"other", "dbo", "R", "other.dbo.R_bad.csv"},
        {"Shop", "sales", "Order Details", "Shop.sales.Order Details_bad.csv"},
        {"a.b", "c", "d", "a%2Eb.c.d_bad.csv"},
        {"a", "b.c", "d", "a.b%2Ec.d_bad.csv"},
        {"db", "dbo", "50%", "db.dbo.50%25_bad.csv"},
        {"db", "dbo", "../../etc/passwd", "db.dbo.%2E%2E%2F%2E%2E%2Fetc%2Fpasswd_bad.csv"},
        {"db", "dbo", "#yyyy#", "db.dbo.%23yyyy%23_bad.csv"},
        {"db", "dbo", "a\\b:c*d?e\"f<g>h|i", "db.dbo.a%5Cb%3Ac%2Ad%3Fe%22f%3Cg%3Eh%7Ci_bad.csv"},
        {"db", "dbo", "tab\there", "db.dbo.tab%09here_bad.csv"},
        {"", "", "T", "_._.T_bad.csv"},
        {"_", "_", "T", "%5F.%5F.T_bad.csv"},
        {"Café", "dbo", "Straße", "Café.dbo.Straße_bad.csv"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TBadFileName::ForTable(c.database, c.schema, c.table), c.file);
    }
}

TEST(BadFileNameTest, AQueryIsNamedAfterItsTargetAndNeverAsATable) {
    EXPECT_EQ(TBadFileName::ForQuery("cc", "notes"), "cc.notes_bad.csv");
    EXPECT_EQ(TBadFileName::ForQuery("cc", "a.b"), "cc.a%2Eb_bad.csv");
    // Three parts for a table, two for a query, whatever the names hold.
    std::set<std::string> names{TBadFileName::ForTable("cc", "dbo", "R"), TBadFileName::ForQuery("cc", "dbo.R"),
                                TBadFileName::ForQuery("cc.dbo", "R"), TBadFileName::ForTable("cc.dbo", "", "R"),
                                TBadFileName::ForTable("cc", "dbo.R", "")};
    // Without escapes the first three would all read "cc.dbo.R".
    EXPECT_EQ(names.size(), 5u);
}

TEST(BadFileNameTest, ALongNameIsCutWithAHashAndLeavesRoomForBak) {
    const std::string long1(128, 'x');
    const std::string long2 = std::string(127, 'x') + "y";
    std::string first = TBadFileName::ForTable(long1, long1, long1);
    std::string second = TBadFileName::ForTable(long1, long1, long2);
    // 128 + 1 + 97 characters, "~", 16 of hash and 8 of "_bad.csv" make 251, so ".bak" still fits
    // in 255.
    EXPECT_EQ(first.size(), 251u) << first;
    EXPECT_EQ(second.size(), 251u);
    EXPECT_NE(first, second) << "names that differ only past the cut stay apart";
    EXPECT_TRUE(first.starts_with(long1 + "." + std::string(97, 'x') + "~"));
    EXPECT_TRUE(first.ends_with("_bad.csv"));
    EXPECT_EQ(first[first.size() - 8 - 17], '~');

    // The cut splits neither an escape ("%2E") nor a character ("ä", two bytes).
    std::string dots = TBadFileName::ForTable(std::string(200, '.'), "dbo", "T");
    // 226 bytes fit before "~", but 75 whole escapes take 225.
    EXPECT_EQ(dots.substr(0, dots.find('~')).size() % 3, 0u) << dots;
    std::string wide;
    for (int i = 0; i < 150; ++i) wide += "\xC3\xA4";
    std::string cut = TBadFileName::ForTable("db", "dbo", wide);
    // "db.dbo." leaves 219 bytes, so 109 two-byte characters fit and the name is 250 long.
    EXPECT_EQ((cut.substr(0, cut.find('~')).size() - std::string("db.dbo.").size()) % 2, 0u) << cut;
    EXPECT_LE(cut.size(), 251u);
}

}  // namespace
}  // namespace stilbrook
