// Every SQL Server type through the product's path (FreeTDS ODBC, row-array
// fetch into text buffers): written with SQL Server literals, read back as
// the text the driver renders from the TDS value the server sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OdbcClient.h"
#include "TdsTestServer.h"

namespace stilbrook::tds::testing {
namespace {

// One column of the AllTypes table with two values for it. Each value is a pair: the literal put
// into the INSERT as it stands, and the text expected back, which differs where the type pads or
// the driver formats. For example 0x010203 in a binary(4) comes back as 01020300.
struct TypeCase {
    const char* column;
    const char* type;
    SQLSMALLINT odbcType;
    // These strings go into the SQL unquoted, so text and date cases must carry their own quotes
    // and N prefix.
    const char* high;  // literal, edge values at the top of the range
    const char* highText;
    const char* low;   // literal, edge values at the bottom / empty values
    const char* lowText;
};

// SQL Server-specific ODBC types the FreeTDS driver reports. The driver
// reports (max) types as their plain varying types and prints year 1 as "1".
constexpr SQLSMALLINT kSsTime2 = -154, kSsTimestampOffset = -155, kSsXml = -152, kSsVariant = -150;

// The order matters: case i is read back as result column i + 1, because id comes first. The money
// limits are the 64-bit integer limits divided by 10000, and the decimal(38,10) values use all 38
// digits, so a detour through a double would show. Padding counts characters, not UTF-8 bytes:
// three characters in an nchar(5) get two spaces although one of them takes two bytes. The
// sql_variant column holds an integer in one row and text in the other.
const std::vector<TypeCase> kCases = {
    {"c_bit", "bit", SQL_BIT, "1", "1", "0", "0"},
    {"c_tinyint", "tinyint", SQL_TINYINT, "255", "255", "0", "0"},
    {"c_smallint", "smallint", SQL_SMALLINT, "32767", "32767", "-32768", "-32768"},
    {"c_int", "int", SQL_INTEGER, "2147483647", "2147483647", "-2147483648", "-2147483648"},
    {"c_bigint", "bigint", SQL_BIGINT, "9223372036854775807", "9223372036854775807", "-9223372036854775808",
     "-9223372036854775808"},
    {"c_decimal", "decimal(38,10)", SQL_NUMERIC, "9999999999999999999999999999.9999999999",
     "9999999999999999999999999999.9999999999", "-1234567890123456789012345678.0000000001",
     "-1234567890123456789012345678.0000000001"},
    {"c_numeric", "numeric(10,3)", SQL_NUMERIC, "1234567.891", "1234567.891", "-0.001", "-0.001"},
    {"c_money", "money", SQL_DECIMAL, "922337203685477.5807", "922337203685477.5807", "-922337203685477.5808",
     "-922337203685477.5808"},
    {"c_smallmoney", "smallmoney", SQL_DECIMAL, "214748.3647", "214748.3647", "-214748.3648", "-214748.3648"},
    {"c_float", "float", SQL_DOUBLE, "3.25", "3.25", "-1.25E+10", "-12500000000"},
    {"c_real", "real", SQL_REAL, "0.5", "0.5", "-2.25", "-2.25"},
    {"c_date", "date", SQL_TYPE_DATE, "'9999-12-31'", "9999-12-31", "'0001-01-01'", "1-01-01"},
    {"c_time", "time(7)", kSsTime2, "'23:59:59.9999999'", "23:59:59.9999999", "'00:00:00'", "00:00:00.0000000"},
    {"c_datetime", "datetime", SQL_TYPE_TIMESTAMP, "'9999-12-31 23:59:59.997'", "9999-12-31 23:59:59.997",
     "'1753-01-01 00:00:00'", "1753-01-01 00:00:00.000"},
    {"c_datetime2", "datetime2(7)", SQL_TYPE_TIMESTAMP, "'9999-12-31 23:59:59.9999999'",
     "9999-12-31 23:59:59.9999999", "'0001-01-01 00:00:00'", "1-01-01 00:00:00.0000000"},
    {"c_smalldatetime", "smalldatetime", SQL_TYPE_TIMESTAMP, "'2079-06-06 23:59:00'", "2079-06-06 23:59:00",
     "'1900-01-01 00:00:00'", "1900-01-01 00:00:00"},
    {"c_dto", "datetimeoffset(7)", kSsTimestampOffset, "'9999-12-31 23:59:59.9999999 +14:00'",
     "9999-12-31 23:59:59.9999999 +14:00", "'2001-02-03 04:05:06.5 -08:30'", "2001-02-03 04:05:06.5000000 -08:30"},
    {"c_char", "char(5)", SQL_CHAR, "'ab'", "ab   ", "''", "     "},
    {"c_varchar", "varchar(20)", SQL_VARCHAR, "'Caf\xC3\xA9 \xE2\x82\xAC'", "Caf\xC3\xA9 \xE2\x82\xAC", "''", ""},
    {"c_varcharmax", "varchar(max)", SQL_VARCHAR, "'plain text'", "plain text", "''", ""},
    {"c_nchar", "nchar(5)", SQL_WCHAR, "N'Zo\xC3\xAB'", "Zo\xC3\xAB  ", "N''", "     "},
    {"c_nvarchar", "nvarchar(20)", SQL_WVARCHAR, "N'\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80'",
     "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", "N''", ""},
    {"c_nvarcharmax", "nvarchar(max)", SQL_WVARCHAR, "N'\xC3\x9Cn\xC3\xAF'", "\xC3\x9Cn\xC3\xAF", "N''", ""},
    {"c_text", "text", SQL_LONGVARCHAR, "'some text'", "some text", "''", ""},
    {"c_ntext", "ntext", SQL_WLONGVARCHAR, "N'\xC3\xB1text'", "\xC3\xB1text", "N''", ""},
    {"c_binary", "binary(4)", SQL_BINARY, "0x010203", "01020300", "0x00", "00000000"},
    {"c_varbinary", "varbinary(10)", SQL_VARBINARY, "0xDEADBEEF", "DEADBEEF", "0x", ""},
    {"c_varbinarymax", "varbinary(max)", SQL_VARBINARY, "0x00FF", "00FF", "0x", ""},
    {"c_image", "image", SQL_LONGVARBINARY, "0x0A0B", "0A0B", "0x", ""},
    {"c_guid", "uniqueidentifier", SQL_GUID, "'6F9619FF-8B86-D011-B42D-00C04FC964FF'",
     "6F9619FF-8B86-D011-B42D-00C04FC964FF", "'00000000-0000-0000-0000-000000000000'",
     "00000000-0000-0000-0000-000000000000"},
    {"c_xml", "xml", kSsXml, "N'<a b=\"1\">x</a>'", "<a b=\"1\">x</a>", "N'<r/>'", "<r/>"},
    {"c_variant", "sql_variant", kSsVariant, "42", "42", "N'text'", "text"},
};

// Compares long values without printing them whole on failure.
::testing::AssertionResult SameText(const std::optional<std::string>& actual, const std::string& expected) {
    // NULL is reported apart from a mismatch, and must be ruled out before the value is
    // dereferenced below.
    if (!actual) return ::testing::AssertionFailure() << "value is NULL";
    if (*actual == expected) return ::testing::AssertionSuccess();
    // The scan stops at the end of the shorter string, so a truncated value reports its own length
    // as the first difference: "abc" against "abcd" gives lengths 3 and 4 and byte 3.
    size_t at = 0;
    while (at < actual->size() && at < expected.size() && (*actual)[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << "length " << actual->size() << " vs " << expected.size()
                                         << ", first difference at byte " << at;
}

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold for bytes from 0x80 up.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Gives each test its own server with an AllTypes table of three rows: 1 holds the high values, 2
// the low values, and 3 has NULL in every column but id. Tests rely on ORDER BY id to find them at
// row indexes 0, 1 and 2.
class OdbcTypes : public ::testing::Test {
protected:
    void SetUp() override {
        client_ = std::make_unique<OdbcClient>(
            OdbcClient::ConnectionString(server_.Port(), TdsTestServer::kUser, TdsTestServer::kPassword));
        std::string create = "CREATE TABLE dbo.AllTypes (id int NOT NULL PRIMARY KEY";
        // The column list and both value lists grow in step in the loop, so the nth name always
        // belongs to the nth literal. All three start with the id, which has no entry in kCases.
        std::string names = "id", high = "1", low = "2";
        for (const auto& c : kCases) {
            // After the first case the statement reads "... (id int NOT NULL PRIMARY KEY, c_bit
            // bit"; the closing bracket is added when it is run.
            create += std::string(", ") + c.column + " " + c.type;
            names += std::string(", ") + c.column;
            high += std::string(", ") + c.high;
            low += std::string(", ") + c.low;
        }
        client_->Run(create + ")");
        client_->Run("INSERT INTO dbo.AllTypes (" + names + ") VALUES (" + high + ")");
        client_->Run("INSERT INTO dbo.AllTypes (" + names + ") VALUES (" + low + ")");
        // Naming id alone leaves the other columns NULL, which works because none of them is
        // declared NOT NULL.
        client_->Run("INSERT INTO dbo.AllTypes (id) VALUES (3)");
    }

    // The server is declared before the client, so the client is destroyed first and disconnects
    // while the server is still running.
    TdsTestServer server_;
    std::unique_ptr<OdbcClient> client_;
};

TEST_F(OdbcTypes, EveryTypeRoundTripsWithEdgeValuesAndNulls) {
    OdbcResult r = client_->Query("SELECT * FROM dbo.AllTypes ORDER BY id");
    // Both size checks are ASSERTs because the loop indexes rows 0 to 2 and columns up to
    // kCases.size(); with fewer it would read past the end.
    ASSERT_EQ(r.rows.size(), 3u);
    ASSERT_EQ(r.columns.size(), kCases.size() + 1);
    for (size_t i = 0; i < kCases.size(); ++i) {
        const auto& c = kCases[i];
        SCOPED_TRACE(c.column);
        EXPECT_EQ(r.columns[i + 1], c.column);
        EXPECT_EQ(r.sqlTypes[i + 1], c.odbcType);
        // The expected hex text is written in upper case, so binary columns are compared without
        // regard to the case of the digits the driver returns.
        bool binary = c.odbcType == SQL_BINARY || c.odbcType == SQL_VARBINARY || c.odbcType == SQL_LONGVARBINARY;
        // The condition groups as (binary && v), so a NULL of any type takes the value_or branch.
        // It then fails the comparison as "<NULL>" and is never dereferenced.
        auto norm = [&](const std::optional<std::string>& v) { return binary && v ? Upper(*v) : v.value_or("<NULL>"); };
        EXPECT_EQ(norm(r.rows[0][i + 1]), c.highText);
        EXPECT_EQ(norm(r.rows[1][i + 1]), c.lowText);
        // The dereference in the message runs only when the check fails, that is, when there is a
        // value to print.
        EXPECT_FALSE(r.rows[2][i + 1].has_value()) << *r.rows[2][i + 1];
    }
}

TEST_F(OdbcTypes, RowArrayFetchAndPiecewiseGetDataAgree) {
    // Same rows, two ways of reading: they must not differ in any cell.
    OdbcResult bulk = client_->Query("SELECT * FROM dbo.AllTypes ORDER BY id");
    OdbcResult pieces = client_->QueryWithGetData("SELECT * FROM dbo.AllTypes ORDER BY id");
    // The loop below indexes pieces with the row numbers of bulk, so a difference in row count has
    // to stop the test first. Cells are compared as optionals: NULL equals NULL but not an empty
    // string.
    ASSERT_EQ(bulk.rows.size(), pieces.rows.size());
    for (size_t row = 0; row < bulk.rows.size(); ++row)
        for (size_t col = 0; col < bulk.rows[row].size(); ++col)
            EXPECT_EQ(bulk.rows[row][col], pieces.rows[row][col]) << "row " << row << " column " << bulk.columns[col];
}

TEST(OdbcLargeValues, MaxTypesLongerThan8000BytesRoundTrip) {
    TdsTestServer server;
    OdbcClient client(OdbcClient::ConnectionString(server.Port(), TdsTestServer::kUser, TdsTestServer::kPassword));
    client.Run("CREATE TABLE Big (id int, n nvarchar(max), v varchar(max), b varbinary(max), x xml, t ntext)");
    // Long enough to cross many packets in both directions.
    std::string unicode;
    // Characters of one, two and three UTF-8 bytes are mixed so that buffer and packet boundaries
    // can fall inside a character. At two bytes each in UTF-16, the 30000 characters make 60000
    // bytes as nvarchar.
    for (int i = 0; i < 30000; ++i) unicode += i % 7 == 0 ? "\xC3\xA9" : i % 11 == 0 ? "\xE2\x82\xAC" : "k";
    std::string ascii(20000, 'a');
    // Every 97th letter is a marker that changes with its position: 'A' at offset 0, 'T' at 97
    // since 97 % 26 = 19. A lost, repeated or swapped piece therefore shows up, which a plain run
    // of 'a' would hide.
    for (size_t i = 0; i < ascii.size(); i += 97) ascii[i] = static_cast<char>('A' + i % 26);
    std::string hex;
    // Each round adds the two digits of one byte, 0F, 1E, 2D and so on, giving 9000 bytes written
    // as 18000 digits.
    for (int i = 0; i < 9000; ++i) hex += "0123456789ABCDEF"[i % 16], hex += "FEDCBA9876543210"[i % 16];
    std::string xml = "<root>" + std::string(9000, 'z') + "</root>";
    client.Run("INSERT INTO Big VALUES (1, N'" + unicode + "', '" + ascii + "', 0x" + hex + ", N'" + xml + "', N'" +
               unicode + "')");
    // The same row is read both ways, since a value longer than 8000 bytes could survive one path
    // and be cut on the other.
    for (bool piecewise : {false, true}) {
        SCOPED_TRACE(piecewise ? "SQLGetData" : "row-array fetch");
        OdbcResult r = piecewise ? client.QueryWithGetData("SELECT n, v, b, x, t FROM Big")
                                 : client.Query("SELECT n, v, b, x, t FROM Big");
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_TRUE(SameText(r.rows[0][0], unicode));
        EXPECT_TRUE(SameText(r.rows[0][1], ascii));
        // A NULL becomes an empty string here, so it is reported as length 0 against 18000.
        EXPECT_TRUE(SameText(Upper(r.rows[0][2].value_or("")), hex));
        EXPECT_TRUE(SameText(r.rows[0][3], xml));
        EXPECT_TRUE(SameText(r.rows[0][4], unicode));
    }
}

TEST(OdbcLargeValues, ExpressionColumnsTakeTypesFromTheirValues) {
    TdsTestServer server;
    OdbcClient client(OdbcClient::ConnectionString(server.Port(), TdsTestServer::kUser, TdsTestServer::kPassword));
    // These columns have no declared type, so the type the client sees has to come from the value
    // itself.
    OdbcResult r = client.Query("SELECT 7 * 6 AS answer, 2.5 * 2 AS product, N'\xC3\xA9t\xC3\xA9' AS word, NULL AS missing, "
                                "4000000000 AS large");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.sqlTypes[0], SQL_INTEGER);
    // 4000000000 is above the int maximum of 2147483647, so the column has to widen to bigint,
    // while 42 stays an int.
    EXPECT_EQ(r.sqlTypes[4], SQL_BIGINT);
    EXPECT_EQ(r.rows[0][4], "4000000000");
    // The product is a double, and the driver prints it without a fraction: 2.5 * 2 reads "5", not
    // "5.0".
    EXPECT_EQ(r.sqlTypes[1], SQL_DOUBLE);
    EXPECT_EQ(r.sqlTypes[2], SQL_WVARCHAR);
    EXPECT_EQ(r.rows[0][0], "42");
    EXPECT_EQ(r.rows[0][1], "5");
    EXPECT_EQ(r.rows[0][2], "\xC3\xA9t\xC3\xA9");
    // For a bare NULL only the missing value is checked, not the type reported for the column.
    EXPECT_FALSE(r.rows[0][3].has_value());
}

}  // namespace
}  // namespace stilbrook::tds::testing
