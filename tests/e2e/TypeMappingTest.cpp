/*
 * Copies one small table for each SQL Server type into MongoDB with the real executable and
 * compares the stored values with a table of expectations. That table drives both ends: the
 * suite's set-up turns the declarations and literals into a SQL script, and the first test reads
 * back a collection for each case. The other tests load a few of the same tables again under
 * settings that change how values are typed. Since the servers are shared by the suite, each load
 * goes to a MongoDB database of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoQuery.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// One SQL Server type: the column's declaration, the SQL literals of its
/// rows (NULL, a typical value, the extremes, the awkward cases, the empty
/// value) and what each must be in MongoDB, in the shell's JSON form.
struct TypeCase {
    // Also the name of the collection the rows end up in, so it has to be unique among the cases.
    std::string table;
    std::string declaration;
    // Pasted into the insert statements as they stand, so text and dates must bring their own
    // quotes. Row i + 1 holds literal i.
    std::vector<std::string> literals;
    // Must match the literals in number and order, because the test compares the two lists by
    // index.
    std::vector<std::string> stored;
};

// A value far longer than the other texts, to show that varchar(max) arrives whole.
const std::string kLong(5000, 'x');

// The table is built on the first call and then shared. Expected documents and arrays carry line
// breaks and indentation because ToJson lays out nested values that way. Some UTF-8 literals are
// split in two, as in "\x9F" "e", because the letter e is a hex digit and would otherwise be read
// as part of the escape.
const std::vector<TypeCase>& TypeCases() {
    // Decimals become doubles when few digits are needed (1.5, 12.34), Decimal128 for longer ones
    // such as the 19 digits of the largest money value, and text for 38 digits, since Decimal128
    // holds 34. BSON dates count milliseconds in UTC, so .1234567 is cut to .123 and 05:06 +01:00
    // becomes 04:06. In varchar columns the first value that is neither NULL nor empty sets the
    // direction: after 'true', '42' stays text, while '' before '7' decides nothing. "007" stays
    // text even in a column of numbers, because its zeros would be lost.
    static const std::vector<TypeCase> cases{
        {"t_bit", "bit", {"NULL", "1", "0"}, {"null", "true", "false"}},
        {"t_tinyint", "tinyint", {"0", "255"}, {"NumberLong(0)", "NumberLong(255)"}},
        {"t_smallint", "smallint", {"-32768", "32767"}, {"NumberLong(-32768)", "NumberLong(32767)"}},
        {"t_int", "int", {"NULL", "-2147483648", "2147483647"},
         {"null", "NumberLong(-2147483648)", "NumberLong(2147483647)"}},
        {"t_bigint", "bigint", {"-9223372036854775808", "9223372036854775807"},
         {"NumberLong(-9223372036854775808)", "NumberLong(9223372036854775807)"}},
        {"t_dec38", "decimal(38,10)", {"12345678901234567890.1234567890", "1.5", "NULL"},
         {R"(NumberDecimal("12345678901234567890.1234567890"))", "1.5", "null"}},
        {"t_num38", "numeric(38,0)", {"99999999999999999999999999999999999999", "0"},
         {R"("99999999999999999999999999999999999999")", "0.0"}},
        {"t_dec18", "decimal(18,4)", {"99999999999999.9999", "-12.3400"},
         {R"(NumberDecimal("99999999999999.9999"))", "-12.34"}},
        {"t_money", "money", {"922337203685477.5807", "-922337203685477.5808", "12.34"},
         {R"(NumberDecimal("922337203685477.5807"))", R"(NumberDecimal("-922337203685477.5808"))", "12.34"}},
        {"t_smallmoney", "smallmoney", {"214748.3647", "-214748.3648"}, {"214748.3647", "-214748.3648"}},
        {"t_float", "float", {"1.0", "0.5", "1.7976931348623157E+308"}, {"1.0", "0.5", "1.7976931348623157e+308"}},
        {"t_real", "real", {"1.0", "0.5"}, {"1.0", "0.5"}},
        {"t_date", "date", {"'2021-03-04'", "'0001-01-01'", "'9999-12-31'"},
         {R"(ISODate("2021-03-04T00:00:00.000Z"))", R"(ISODate("0001-01-01T00:00:00.000Z"))",
          R"(ISODate("9999-12-31T00:00:00.000Z"))"}},
        {"t_time", "time(7)", {"'12:34:56.1234567'"}, {R"("12:34:56.1234567")"}},
        {"t_datetime", "datetime", {"'2021-03-04 05:06:07.123'", "'1753-01-01 00:00:00'"},
         {R"(ISODate("2021-03-04T05:06:07.123Z"))", R"(ISODate("1753-01-01T00:00:00.000Z"))"}},
        {"t_datetime2", "datetime2(7)", {"'2021-03-04 05:06:07.1234567'"}, {R"(ISODate("2021-03-04T05:06:07.123Z"))"}},
        {"t_smalldatetime", "smalldatetime", {"'2021-03-04 05:06:00'"}, {R"(ISODate("2021-03-04T05:06:00.000Z"))"}},
        {"t_offset", "datetimeoffset(7)", {"'2021-03-04 05:06:07.1234567 +01:00'"},
         {R"(ISODate("2021-03-04T04:06:07.123Z"))"}},
        {"t_char", "char(5)", {"'007'"}, {R"("007  ")"}},
        {"t_varchar", "varchar(60)",
         {"'007'", "'12345678901234567890'", "'1e3'", "'1.50'", "' 42'", "'NumberLong(5) and more'",
          "'ISODate(\"2021-01-01T00:00:00Z\") was the day'", "''"},
         {R"("007")", R"("12345678901234567890")", R"("1e3")", R"("1.50")", R"(" 42")",
          R"("NumberLong(5) and more")", R"("ISODate(\"2021-01-01T00:00:00Z\") was the day")", R"("")"}},
        {"t_varchar_empty", "varchar(10)", {"''", "NULL", "' '"}, {R"("")", "null", R"(" ")"}},
        {"t_varchar_bool", "varchar(10)", {"'true'", "'42'", "'0'", "'false'"},
         {"true", R"("42")", R"("0")", "false"}},
        {"t_varchar_int", "varchar(10)", {"'7'", "'007'", "'-8'", "''", "NULL"},
         {"NumberLong(7)", R"("007")", "NumberLong(-8)", R"("")", "null"}},
        {"t_varchar_int_later", "varchar(10)", {"''", "'7'", "NULL", "'8'"},
         {R"("")", "NumberLong(7)", "null", "NumberLong(8)"}},
        {"t_varchar_date", "varchar(30)", {"'2021-03-04T05:06:07'", "''", "NULL"},
         {R"(ISODate("2021-03-04T05:06:07.000Z"))", R"("")", "null"}},
        {"t_varcharmax", "varchar(max)", {"'" + kLong + "'", "''", "NULL"}, {"\"" + kLong + "\"", R"("")", "null"}},
        {"t_text", "text", {"'plain text'", "''", "NULL"}, {R"("plain text")", R"("")", "null"}},
        {"t_nchar", "nchar(4)", {"N'\xC3\xBC'"}, {"\"\xC3\xBC   \""}},
        {"t_nvarchar", "nvarchar(40)",
         {"N'Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC'", "N'{\"a\": 1}'", "N''", "NULL"},
         {"\"Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC\"", "{\n    \"a\": 1\n  }", R"("")", "null"}},
        {"t_nvarcharmax", "nvarchar(max)", {"N'[1, 2]'", "N''", "NULL"}, {"[\n    1,\n    2\n  ]", R"("")", "null"}},
        {"t_ntext", "ntext", {"N'n text'", "N''", "NULL"}, {R"("n text")", R"("")", "null"}},
        {"t_binary", "binary(8)", {"0x000000000001E100"}, {R"("000000000001E100")"}},
        {"t_varbinary", "varbinary(16)", {"0x00000007", "0x12345678", "NULL", "0x"},
         {R"("00000007")", R"("12345678")", "null", R"("")"}},
        {"t_varbinarymax", "varbinary(max)", {"0x0102", "0x", "NULL"}, {R"("0102")", R"("")", "null"}},
        {"t_image", "image", {"0x00FF", "0x", "NULL"}, {R"("00FF")", R"("")", "null"}},
        {"t_guid", "uniqueidentifier", {"'6F9619FF-8B86-D011-B42D-00C04FC964FF'"},
         {R"(UUID("6f9619ff-8b86-d011-b42d-00c04fc964ff"))"}},
        {"t_xml", "xml", {"'<a>1</a>'"}, {R"("<a>1</a>")"}},
    };
    return cases;
}

/// Every SQL Server type the stand-in stores, through the real executable
/// into MongoDB and read back.
class TypeMappingTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "types-secret";

    static void SetUpTestSuite() {
        servers_ = std::make_unique<test::E2eServers>(kSqlPassword);
        std::string script;
        // GO on a line of its own ends a batch, so each table exists before the inserts that
        // follow it are run.
        for (const auto& c : TypeCases()) {
            script += "create table dbo." + c.table + " (id int, v " + c.declaration + ")\nGO\n";
            for (std::size_t i = 0; i < c.literals.size(); ++i) {
                // Ids count from 1 in the order of the literals; the documents are later expected
                // in that same order.
                script += "insert into dbo." + c.table + " values (" + std::to_string(i + 1) + ", " +
                          c.literals[i] + ")\nGO\n";
            }
        }
        // The same column name in two tables that go to two collections.
        script += "create table dbo.first_codes (id int, code varchar(10))\nGO\n"
                  "insert into dbo.first_codes values (1, 'AB')\nGO\n"
                  "create table dbo.second_codes (id int, code int)\nGO\n"
                  "insert into dbo.second_codes values (1, 12)\nGO\n";
        // The whole script goes to the server in one call, and the tables are only read
        // afterwards, so the tests may run in any order.
        servers_->RunSql("Types", script);
    }
    static void TearDownTestSuite() { servers_.reset(); }

    // Writes a session that copies the given tables, each to a collection of the same name. For
    // t_bit and t_int the selected items are "t_bit,t_int" and the maps "-1;t_bit;To Be
    // Created|-1;t_int;To Be Created".
    std::string Session(const std::vector<std::string>& tables) const {
        std::string names;
        std::string maps;
        for (const auto& table : tables) {
            names += (names.empty() ? "" : ",") + table;
            // The conversion to std::string is needed because the conditional gives a plain
            // character pointer, and two of those cannot be added.
            maps += (maps.empty() ? "" : "|") + std::string("-1;") + table + ";To Be Created";
        }
        std::string path = dirs_.File("types.ula");
        std::ofstream(path, std::ios::trunc)
            << "[Convert]\nConvertType=TableSetToMongoCollectionSet\nSourceType=TableSet\n"
               "DestType=MongoCollectionSet\nSourceSchema=dbo\nSelectedItems=" << names
            << "\nLoadType=Replace\nIncludeAllSourceItems=1\nCollectionMaps=" << maps
            << "\nLoadRowsType=All\nErrorsToAllow=50\n";
        return path;
    }

    void Config(const std::string& lines) const {
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
        // Truncates the file, so a second call in one test drops the settings of the first. A test
        // that does not call this runs without a config.ini of its own and so checks the defaults.
        std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini", std::ios::trunc) << "[Convert]\n" << lines;
    }

    // Tests should pass a database name no other test uses, because the collections of earlier
    // loads stay on the shared server.
    test::ProcessResult Run(const std::string& session, const std::string& database) const {
        std::vector<std::string> arguments{"session=" + session, "logfile=" + Log()};
        for (const auto& param : servers_->LogonParams("Types", database)) arguments.push_back(param);
        return test::RunProcess(STILBROOK_BINARY, arguments, dirs_.Environment());
    }

    std::string Log() const { return dirs_.File("types.log"); }

    /// The documents of a collection in the order they were written (the rows' order).
    std::vector<TBsonDocument> Documents(const std::string& database, const std::string& collection) const {
        return servers_->Documents(database, collection);
    }

    /// A field's value in the shell's JSON form.
    static std::string Shown(const TBsonDocument& document, const std::string& field) {
        // Takes everything after the key up to the document's end and drops the last two
        // characters, the line break and the closing brace. The result is therefore right only for
        // the last field of a document, which v and code are in these tables.
        std::string json = document.ToJson();
        std::string key = "\"" + field + "\": ";
        auto at = json.find(key);
        // No expected value looks like this, so an absent field fails the comparison and stays
        // distinct from a stored null.
        if (at == std::string::npos) return "<missing>";
        return json.substr(at + key.size(), json.size() - at - key.size() - 2);
    }

    test::IsolatedUserDirs dirs_;
    static inline std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(TypeMappingTest, EveryTypeLandsAsItsOwnValue) {
    std::vector<std::string> tables;
    for (const auto& c : TypeCases()) tables.push_back(c.table);
    // These two tables are not among the cases; they are loaded in the same run so that their
    // columns of the same name can be told apart below.
    tables.push_back("first_codes");
    tables.push_back("second_codes");
    auto result = Run(Session(tables), "typed");
    EXPECT_EQ(result.ExitCode, 0) << test::FileText(Log());
    std::string log = test::FileText(Log());
    EXPECT_EQ(log.find("NOT VERIFIED"), std::string::npos) << log;
    for (const auto& c : TypeCases()) {
        SCOPED_TRACE(c.table + " " + c.declaration);
        auto documents = Documents("typed", c.table);
        // Stops here on a wrong number of documents, since the loop below uses the same index for
        // documents, expectations and literals.
        ASSERT_EQ(documents.size(), c.stored.size());
        for (std::size_t i = 0; i < documents.size(); ++i) {
            EXPECT_EQ(Shown(documents[i], "v"), c.stored[i]) << c.literals[i];
        }
    }
    // The first table's code holds the text 'AB' and the second's the int 12. If types were
    // remembered by field name alone, 12 would be stored as text.
    EXPECT_EQ(Shown(Documents("typed", "second_codes").at(0), "code"), "NumberLong(12)")
        << "the text of another collection's field does not type this one";
}

TEST_F(TypeMappingTest, TypingByTheTextAloneStillLosesNothing) {
    // Turns off typing by the column's SQL type, so values are judged by their text alone. The
    // tables are chosen for texts that could easily be misread.
    Config("TypeBySource=0\n");
    auto result = Run(Session({"t_dec38", "t_varbinary", "t_bigint", "t_guid", "t_datetime", "t_varchar_int_later"}),
                      "text_only");
    EXPECT_EQ(result.ExitCode, 0) << test::FileText(Log());
    auto decimals = Documents("text_only", "t_dec38");
    // The first value has 30 digits and stays text, which settles the field. The next, 1.5, then
    // appears with the ten decimals of its decimal(38,10) column, where the default settings store
    // the double 1.5.
    EXPECT_EQ(Shown(decimals.at(0), "v"), R"("12345678901234567890.1234567890")");
    EXPECT_EQ(Shown(decimals.at(1), "v"), R"("1.5000000000")") << "the field is text from its first value on";
    auto bytes = Documents("text_only", "t_varbinary");
    EXPECT_EQ(Shown(bytes.at(0), "v"), R"("00000007")") << "no number made of hex digits";
    // These digits alone would pass for an integer, yet the value must stay the text of the four
    // bytes.
    EXPECT_EQ(Shown(bytes.at(1), "v"), R"("12345678")");
    EXPECT_EQ(Shown(bytes.at(2), "v"), "null");
    EXPECT_EQ(Shown(bytes.at(3), "v"), R"("")") << "0x is no NULL";
    auto later = Documents("text_only", "t_varchar_int_later");
    ASSERT_EQ(later.size(), 4u);
    EXPECT_EQ(Shown(later[0], "v"), R"("")");
    // The same outcome as with typing by source: the empty text in the first row does not make the
    // field text, so the 7 after it is still a number.
    EXPECT_EQ(Shown(later[1], "v"), "NumberLong(7)") << "'' before it decided nothing";
    EXPECT_EQ(Shown(later[2], "v"), "null");
    EXPECT_EQ(Shown(Documents("text_only", "t_bigint").at(1), "v"), "NumberLong(9223372036854775807)");
    // The unquoted literal was upper case; the type is recognised from the text and shown in lower
    // case, as in the first test.
    EXPECT_EQ(Shown(Documents("text_only", "t_guid").at(0), "v"), R"(UUID("6f9619ff-8b86-d011-b42d-00c04fc964ff"))");
    EXPECT_EQ(Shown(Documents("text_only", "t_datetime").at(0), "v"), R"(ISODate("2021-03-04T05:06:07.123Z"))");
}

TEST_F(TypeMappingTest, DecimalAndBinarySettingsChooseTheirForms) {
    // Decimal128 keeps the column's scale, so 1.5 comes back with ten decimals and 12.34 with the
    // four of money, unlike the shorter doubles of the default.
    Config("DecimalAs=Decimal128\nBinaryAs=BinData\n");
    auto result = Run(Session({"t_dec38", "t_money", "t_binary", "t_varbinary", "t_varbinarymax"}), "forms");
    EXPECT_EQ(result.ExitCode, 0) << test::FileText(Log());
    EXPECT_EQ(Shown(Documents("forms", "t_dec38").at(1), "v"), R"(NumberDecimal("1.5000000000"))");
    EXPECT_EQ(Shown(Documents("forms", "t_money").at(2), "v"), R"(NumberDecimal("12.3400"))");
    // The bytes 00 00 00 00 00 01 E1 00 encode in groups of three as AAAA, AAAB and 4QA=. Losing
    // the leading zeros would shorten the text.
    EXPECT_EQ(Shown(Documents("forms", "t_binary").at(0), "v"), R"(BinData(0, "AAAAAAAB4QA="))")
        << "the eight bytes, leading zeros included";
    // The two tables hold NULL and 0x in a different order, so each has its own expected list.
    for (const std::string table : {"t_varbinary", "t_varbinarymax"}) {
        std::vector<std::string> shown;
        // Gathering the values first lets one comparison check their number, order and content.
        for (const auto& document : Documents("forms", table)) shown.push_back(Shown(document, "v"));
        const std::vector<std::string> expected = table == "t_varbinary"
            ? std::vector<std::string>{R"(BinData(0, "AAAABw=="))", R"(BinData(0, "EjRWeA=="))", "null", R"(BinData(0, ""))"}
            : std::vector<std::string>{R"(BinData(0, "AQI="))", R"(BinData(0, ""))", "null"};
        EXPECT_EQ(shown, expected) << table << ": 0x is binary of no bytes, NULL is null";
    }

    // Replaces both earlier settings, and the load goes to another database so that its t_money
    // does not mix with the one above.
    Config("DecimalAs=Double\n");
    result = Run(Session({"t_money"}), "doubles");
    EXPECT_EQ(result.ExitCode, 0) << test::FileText(Log());
    // Doubles of this size lie 0.125 apart, so .5807 becomes .625, and the shortest text that
    // leads back to that double ends in .6.
    EXPECT_EQ(Shown(Documents("doubles", "t_money").at(0), "v"), "922337203685477.6") << "as asked, lossy";
}

}  // namespace
}  // namespace stilbrook
