// Values of every SQL Server type as the reader hands them to the writer,
// read from tds-test-server through unixODBC and FreeTDS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TdsServerFixture.h"
#include "platform/Exceptions.h"
#include "sqlserver/UniError.h"
#include "sqlserver/UniQuery.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace stilbrook {
namespace {

// One column of the AllTypes table together with its expected rendering. column, type and literal
// are pasted unchanged into SQL, so a literal brings its own quotes or N prefix; text must match
// AsText byte for byte.
struct TypeCase {
    const char* column;
    const char* type;
    const char* literal;
    const char* text;
    bool large;  // read with SQLGetData in pieces
};

// The order here is the column order of the table. Several texts differ from their literals on
// purpose: binary(4) pads 0x010203 to 01020300, char(5) pads 'ab' with three spaces, and
// datetime2(7) cuts .9876543 to .987 without rounding up. A time keeps the digits of its scale, so
// time(3) turns 1.5 seconds into 01.500 and time(0) shows no fraction. Non-ASCII characters are
// written as UTF-8 byte escapes.
const std::vector<TypeCase> kTypes = {
    {"c_bit", "bit", "1", "true", false},
    {"c_bit0", "bit", "0", "false", false},
    {"c_tinyint", "tinyint", "255", "255", false},
    {"c_smallint", "smallint", "-32768", "-32768", false},
    {"c_int", "int", "2147483647", "2147483647", false},
    {"c_bigint", "bigint", "-9223372036854775808", "-9223372036854775808", false},
    {"c_decimal", "decimal(38,10)", "-1234567890123456789012345678.0000000001",
     "-1234567890123456789012345678.0000000001", false},
    {"c_numeric", "numeric(10,3)", "-0.001", "-0.001", false},
    {"c_decimal0", "decimal(12,0)", "123456789012", "123456789012", false},
    {"c_money", "money", "922337203685477.5807", "922337203685477.5807", false},
    {"c_smallmoney", "smallmoney", "-214748.3648", "-214748.3648", false},
    {"c_float", "float", "0.1", "0.1", false},
    {"c_float_large", "float", "-1.25E+10", "-1.25e+10", false},
    {"c_real", "real", "0.1", "0.1", false},
    {"c_date", "date", "'2024-02-29'", "2024-02-29T00:00:00", false},
    {"c_time", "time(7)", "'13:14:15.1234567'", "13:14:15.1234567", false},
    {"c_time0", "time(0)", "'13:14:15'", "13:14:15", false},
    {"c_time3", "time(3)", "'00:00:01.5'", "00:00:01.500", false},
    {"c_datetime", "datetime", "'2024-02-29 13:14:15.123'", "2024-02-29T13:14:15.123", false},
    {"c_datetime2", "datetime2(7)", "'0001-01-01 13:14:15.9876543'", "0001-01-01T13:14:15.987", false},
    {"c_smalldatetime", "smalldatetime", "'2024-02-29 13:14:00'", "2024-02-29T13:14:00.000", false},
    {"c_dto", "datetimeoffset(7)", "'2024-02-29 13:14:15.1234567 +05:30'", "2024-02-29T13:14:15.123+05:30", false},
    {"c_dto_west", "datetimeoffset(3)", "'1999-12-31 23:59:59.5 -08:00'", "1999-12-31T23:59:59.500-08:00", false},
    {"c_dto0", "datetimeoffset(0)", "'0001-01-01 00:00:00 +00:00'", "0001-01-01T00:00:00.000+00:00", false},
    {"c_guid", "uniqueidentifier", "'6f9619ff-8b86-d011-b42d-00c04fc964ff'",
     "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", false},
    {"c_binary", "binary(4)", "0x010203", "01020300", false},
    {"c_varbinary", "varbinary(10)", "0xdeadbeef", "DEADBEEF", false},
    {"c_char", "char(5)", "'ab'", "ab   ", false},
    {"c_nchar", "nchar(5)", "N'Zo\xC3\xAB'", "Zo\xC3\xAB  ", false},
    {"c_varchar", "varchar(20)", "'Caf\xC3\xA9'", "Caf\xC3\xA9", false},
    {"c_nvarchar", "nvarchar(20)", "N'\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80'",
     "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", false},
    {"c_varcharmax", "varchar(max)", "'plain text'", "plain text", true},
    {"c_nvarcharmax", "nvarchar(max)", "N'\xC3\x9Cn\xC3\xAF'", "\xC3\x9Cn\xC3\xAF", true},
    {"c_text", "text", "'some text'", "some text", true},
    {"c_ntext", "ntext", "N'\xC3\xB1text'", "\xC3\xB1text", true},
    {"c_varbinarymax", "varbinary(max)", "0x00ff", "00FF", true},
    {"c_image", "image", "0x0a0b", "0A0B", true},
    {"c_xml", "xml", "N'<a b=\"1\">x</a>'", "<a b=\"1\">x</a>", true},
    {"c_variant_int", "sql_variant", "42", "42", true},
    {"c_variant_text", "sql_variant", "N'text'", "text", true},
    // The driver renders a variant from its base type; it does not say which type that was.
    {"c_variant_float", "sql_variant", "2.25", "2.25", true},
    {"c_variant_binary", "sql_variant", "0xabcd", "abcd", true},
};

// CreateAllTypes has to run first in a test, because ExpectRowsOfColumns only selects from the
// table.
class UniQueryTest : public test::TdsServerFixture {
protected:
    /// Table AllTypes: id 1 holds the literals, id 2 only NULLs.
    void CreateAllTypes() {
        // The column definitions, names and values grow in one loop, so each literal lines up with
        // its own column behind the leading id.
        std::string create = "create table AllTypes (id int";
        std::string names = "id";
        std::string values = "1";
        for (const auto& c : kTypes) {
            create += std::string(", ") + c.column + " " + c.type;
            names += std::string(", ") + c.column;
            values += std::string(", ") + c.literal;
        }
        // The second insert names only id, which leaves the column of each type case NULL in row
        // 2.
        Run(create + ")\nGO\ninsert into AllTypes (" + names + ") values (" + values +
            ")\ninsert into AllTypes (id) values (2)");
    }

    /// Reads `columns` of AllTypes ordered by id and checks both rows.
    void ExpectRowsOfColumns(const std::vector<const TypeCase*>& columns, int fetchRows) {
        // The select list is built from the same vector that the checks walk, so field index i of
        // the query is columns[i].
        std::string list;
        for (const auto* c : columns) list += std::string(list.empty() ? "" : ", ") + c->column;
        TUniQuery query(Db());
        query.SetFetchRows(fetchRows);
        query.SQL = "select " + list + " from AllTypes order by id";
        query.Open();
        // A failed ASSERT returns from this helper only, not from the calling test. Both callers
        // make this their last step, so nothing runs on after a missing row.
        ASSERT_FALSE(query.Eof());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(query.AsText(static_cast<int>(i)), columns[i]->text) << columns[i]->column;
        }
        query.Next();
        ASSERT_FALSE(query.Eof());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // NULL has to show in two ways: IsNull reports it, and AsText yields an empty string
            // instead of failing.
            EXPECT_TRUE(query.IsNull(static_cast<int>(i))) << columns[i]->column;
            EXPECT_EQ(query.AsText(static_cast<int>(i)), "") << columns[i]->column;
        }
        query.Next();
        EXPECT_TRUE(query.Eof());
    }
};

TEST_F(UniQueryTest, EveryTypeReadsAsItsTextAndNullAsEmptyText) {
    CreateAllTypes();
    std::vector<const TypeCase*> all;
    // The pointers stay valid because kTypes is constant and never reallocates.
    for (const auto& c : kTypes) all.push_back(&c);
    // With large columns present the rows are read one at a time.
    ExpectRowsOfColumns(all, 50);
}

// Leaves out the large columns so that rows can be fetched in blocks. With a block size of 2 both
// rows fit into one block, and the NULLs of row 2 must not disturb the values of row 1.
TEST_F(UniQueryTest, RowArrayFetchRendersTheSameTexts) {
    CreateAllTypes();
    std::vector<const TypeCase*> bound;
    for (const auto& c : kTypes) {
        if (!c.large) bound.push_back(&c);
    }
    ExpectRowsOfColumns(bound, 2);
}

// Covers a bounded column and a varchar(max) column, since the two kinds are read differently. The
// text is the same for '' and NULL, so only IsNull tells them apart.
TEST_F(UniQueryTest, EmptyStringAndNullBothReadAsEmptyText) {
    Run("create table Words (id int, w nvarchar(10), v varchar(max))\nGO\n"
        "insert into Words values (1, N'', '')\ninsert into Words values (2, null, null)");
    TUniQuery query(Db());
    query.SQL = "select w, v from Words order by id";
    query.Open();
    EXPECT_EQ(query.AsText(0), "");
    EXPECT_FALSE(query.IsNull(0));
    EXPECT_EQ(query.AsText(1), "");
    query.Next();
    EXPECT_EQ(query.AsText(0), "");
    EXPECT_TRUE(query.IsNull(0));
    EXPECT_EQ(query.AsText(1), "");
}

TEST_F(UniQueryTest, RowsCrossFetchBlocksInOrder) {
    Run("create table Numbers (n int, label nvarchar(20))");
    std::string inserts;
    for (int i = 1; i <= 103; ++i) {
        inserts += "insert into Numbers values (" + std::to_string(i) + ", N'row " + std::to_string(i) + "')\n";
    }
    Run(inserts);
    // The sizes place the block ends differently for 103 rows: 1 gives each row its own block, 7
    // gives 14 full blocks and 5 rows over, 50 gives two full blocks and 3 rows over, and 500
    // holds everything in one partly filled block.
    for (int fetchRows : {1, 7, 50, 500}) {
        SCOPED_TRACE(fetchRows);
        TUniQuery query(Db());
        query.SetFetchRows(fetchRows);
        query.SQL = "select n, label from Numbers order by n";
        query.Open();
        std::int64_t expected = 0;
        for (; !query.Eof(); query.Next()) {
            // The counter serves as expected record number, expected value and row total at once,
            // which works because RecNo starts at 1 and n is stored as 1 to 103. A lost, repeated
            // or swapped row fails at the first place it shows.
            ++expected;
            ASSERT_EQ(query.RecNo(), expected);
            ASSERT_EQ(query.AsText(0), std::to_string(expected));
            ASSERT_EQ(query.AsText(1), "row " + std::to_string(expected));
        }
        EXPECT_EQ(expected, 103);
    }
}

TEST_F(UniQueryTest, AnErrorInTheMiddleOfAResultIsRaisedAfterTheRowsBeforeIt) {
    // Row 60 holds a date the server cannot convert: it sends rows 1 to 59,
    // then its error.
    std::string inserts = "create table Dates (n int, d date)\nGO\n";
    for (int i = 1; i <= 80; ++i) {
        inserts += "insert into Dates values (" + std::to_string(i) + ", '" +
                   (i == 60 ? std::string("garbage") : std::string("2021-01-01")) + "')\n";
    }
    Run(inserts);
    // The sizes vary where the error meets the block. With 7, eight blocks cover rows 1 to 56 and
    // the ninth holds only 57 to 59 before the error; with 59 the first block is exactly full;
    // with 500 all good rows share one unfinished block. The 59 rows must be delivered in each
    // case.
    for (int fetchRows : {1, 7, 59, 500}) {
        SCOPED_TRACE(fetchRows);
        TUniQuery query(Db());
        query.SetFetchRows(fetchRows);
        query.SQL = "select n, d from Dates order by n";
        std::int64_t read = 0;
        try {
            // Open stands inside the try with Next, so the error is caught whichever call raises
            // it. The increment within ASSERT_EQ is sound because the macro evaluates its
            // arguments once.
            for (query.Open(); !query.Eof(); query.Next()) ASSERT_EQ(query.AsText(0), std::to_string(++read));
            ADD_FAILURE() << "the result ended without the error after " << read << " rows";
        } catch (const EUniError& error) {
            EXPECT_EQ(read, 59);
            EXPECT_EQ(error.NativeError(), 241);
            // This error arrives while rows are being read, and its text carries the "SQL Server
            // error 241: " prefix. The error raised by Open for a missing table is expected
            // without such a prefix.
            EXPECT_EQ(std::string(error.what()),
                      "SQL Server error 241: Conversion failed when converting date and/or time from character string.");
        }
        // After the error the query stands at its end, so a loop that tests Eof stops.
        EXPECT_TRUE(query.Eof());
    }
}

TEST_F(UniQueryTest, LargeValuesArriveWholeInPieces) {
    std::string unicode;
    // Mixes characters of one, two and three UTF-8 bytes at uneven distances, so a piece boundary
    // that splits a character would show up as damaged text. The 40000 characters come to 51949
    // bytes.
    for (int i = 0; i < 40000; ++i) unicode += i % 7 == 0 ? "\xC3\xA9" : i % 11 == 0 ? "\xE2\x82\xAC" : "k";
    std::string hex;
    // Two digits make one byte, so 20000 digits are 10000 bytes. The digits are upper case because
    // varbinary is rendered that way.
    for (int i = 0; i < 20000; ++i) hex += "0123456789ABCDEF"[i % 16];
    Run("create table Big (n nvarchar(max), b varbinary(max))\nGO\ninsert into Big values (N'" + unicode +
        "', 0x" + hex + ")");
    TUniQuery query(Db());
    query.SQL = "select n, b from Big";
    query.Open();
    // Comparing inside EXPECT_TRUE keeps a failure message down to the two lengths instead of
    // printing both long strings.
    EXPECT_TRUE(query.AsText(0) == unicode) << "length " << query.AsText(0).size() << " of " << unicode.size();
    EXPECT_EQ(query.AsText(1), hex);
}

TEST_F(UniQueryTest, DecimalSeparatorComesFromTheUserLocale) {
    // Only the C locales are installed here; a German one is compiled for the test.
    test::TempDir locales;
    std::string command = "localedef -i de_DE -f UTF-8 " + locales.File("de_DE.UTF-8") + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // LOCPATH makes the C library look for locales in the temporary directory, and LC_ALL selects
    // the one just compiled. Both are set before the query opens, and being declared after the
    // directory object they are destroyed before it.
    test::ScopedEnv path("LOCPATH", locales.Path());
    test::ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    Run("create table Prices (d decimal(9,2), m money, f float, r real, n int)\nGO\n"
        "insert into Prices values (-0.5, 1234.5, 2.25, 0.75, 1000000)");
    TUniQuery query(Db());
    query.SQL = "select d, m, f, r, n from Prices";
    query.Open();
    // Only the separator changes: decimal(9,2) still shows two places and money four, and the
    // integer gets no thousands separators.
    EXPECT_EQ(query.AsText(0), "-0,50");
    EXPECT_EQ(query.AsText(1), "1234,5000");
    EXPECT_EQ(query.AsText(2), "2,25");
    EXPECT_EQ(query.AsText(3), "0,75");
    EXPECT_EQ(query.AsText(4), "1000000");
}

TEST_F(UniQueryTest, ServerErrorsCarryTheServerMessageWithoutDriverPrefixes) {
    TUniQuery query(Db());
    query.SQL = "select * from NoSuchTable";
    try {
        query.Open();
        FAIL() << "no error";
    } catch (const EUniError& error) {
        EXPECT_EQ(std::string(error.what()), "Invalid object name 'NoSuchTable'.");
        EXPECT_EQ(error.NativeError(), 208);
    }
    // A failed Open must not leave the query active.
    EXPECT_FALSE(query.Active());
}

TEST_F(UniQueryTest, ServerErrorsCarryTheirSeverityAndTheLineOfTheBatch) {
    Run("create table keyed (id int primary key)");
    Run("insert into keyed values (1)");
    struct Case {
        const char* Sql;
        long Number;
        int Severity;
        int Line;
    };
    for (const Case& c : {Case{"select * from NoSuchTable", 208, 16, 1},
                          Case{"insert into keyed values (2)\n\ninsert into keyed values (1)", 2627, 14, 3},
                          Case{"select 1\nselect no_such_function(1)", 195, 15, 2}}) {
        TUniQuery query(Db());
        query.SQL = c.Sql;
        try {
            // The error may belong to a later statement than the first, so the results are stepped
            // through until the query is no longer active or an error is thrown.
            query.Execute({});
            while (query.Active()) query.NextResult({});
            ADD_FAILURE() << c.Sql << ": no error";
        } catch (const EUniError& error) {
            EXPECT_EQ(error.NativeError(), c.Number) << c.Sql;
            EXPECT_EQ(error.Severity(), c.Severity) << c.Sql;
            EXPECT_EQ(error.Line(), c.Line) << c.Sql;
        }
    }
}

TEST_F(UniQueryTest, AStatementRunsWhileAnotherResultIsStillOpen) {
    Run("create table Letters (c char(1))\nGO\ninsert into Letters values ('a')\ninsert into Letters values ('b')");
    TUniQuery reader(Db());
    // A block size of 1 leaves row 'b' unfetched while the second query runs. A larger block could
    // already hold both rows, and the test would then prove nothing.
    reader.SetFetchRows(1);
    reader.SQL = "select c from Letters order by c";
    reader.Open();
    ASSERT_EQ(reader.AsText(0), "a");
    TUniQuery counter(Db());
    counter.SQL = "select count(1) from Letters";
    counter.Open();
    EXPECT_EQ(counter.AsInteger(0), 2);
    reader.Next();
    EXPECT_EQ(reader.AsText(0), "b");
}

TEST_F(UniQueryTest, RecordCountIsTakenWhenTheResultOpens) {
    Run("create table Three (n int)\nGO\ninsert into Three values (1)\ninsert into Three values (2)\n"
        "insert into Three values (3)");
    TUniQuery query(Db());
    // Counting is switched on before Open, as the count is taken at that moment. It respects the
    // where clause: of the values 1, 2 and 3 only two are above 1.
    query.SetRecordCountEnabled(true);
    query.SQL = "select n from Three where n > 1";
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
    query.SQL = "select n from Three order by n;";  // a statement end cannot stand in a derived table
    query.Open();
    // A count that could not be taken surfaces only when RecordCount is asked for. The result
    // itself stays open and readable, as the next check shows.
    EXPECT_THROW(query.RecordCount(), EUniError);
    EXPECT_EQ(query.AsText(0), "1");
}

TEST_F(UniQueryTest, FieldDefsNameTheDataAccessTypes) {
    CreateAllTypes();
    std::vector<TFieldDef> fields =
        Db().FetchFieldDefs("select id, c_bit, c_bigint, c_money, c_decimal, c_float, c_date, c_datetime, c_guid, "
                            "c_varchar, c_nvarchar, c_nvarcharmax, c_text, c_varbinary, c_image from AllTypes");
    std::vector<std::string> described;
    // Joining name and type lets one vector comparison check order, names and types together.
    // Length matters as well as type: nvarchar(20) gives ftWideString, but nvarchar(max) gives
    // ftWideMemo.
    for (const auto& field : fields) described.push_back(field.Name + "=" + field.FieldType);
    EXPECT_EQ(described, (std::vector<std::string>{
                             "id=ftInteger", "c_bit=ftBoolean", "c_bigint=ftLargeint", "c_money=ftBCD",
                             "c_decimal=ftFMTBcd", "c_float=ftFloat", "c_date=ftDate", "c_datetime=ftDateTime",
                             "c_guid=ftGuid", "c_varchar=ftString", "c_nvarchar=ftWideString",
                             "c_nvarcharmax=ftWideMemo", "c_text=ftMemo", "c_varbinary=ftVarBytes",
                             "c_image=ftBlob"}));
}

TEST_F(UniQueryTest, DisconnectingClosesOpenQueriesAndAQueryMayOutliveItsConnection) {
    Run("create table Pair (v int)\nGO\ninsert into Pair values (1)\ninsert into Pair values (2)");
    // Uses a connection of its own, because the test disconnects and destroys it.
    auto connection = Connect(TestDatabase());
    auto query = std::make_unique<TUniQuery>(*connection);
    query->SetFetchRows(1);
    query->SQL = "select v from Pair order by v";
    query->Open();
    ASSERT_EQ(query->AsText(0), "1");
    connection->Disconnect();
    EXPECT_FALSE(query->Active());
    EXPECT_TRUE(query->Eof());
    // Reading a field of the closed query gives empty text and does not throw.
    EXPECT_EQ(query->AsText(0), "");
    connection->Connect();
    // The SQL text survives the disconnect, so Open alone runs it again and starts from the first
    // row.
    query->Open();
    EXPECT_EQ(query->AsText(0), "1");
    // The query must notice that its connection is gone: it turns inactive, and Open throws
    // instead of reaching for the destroyed object.
    connection.reset();
    EXPECT_FALSE(query->Active());
    EXPECT_THROW(query->Open(), EStilbrook);
}

}  // namespace
}  // namespace stilbrook
