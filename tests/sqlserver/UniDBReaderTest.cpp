#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TdsServerFixture.h"
#include "base/ConfigSettings.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "engine/PartColumnDataReader.h"
#include "engine/PartRowDataReader.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "log/MemoryLogAppender.h"
#include "platform/Exceptions.h"
#include "platform/UserFolders.h"
#include "sqlserver/UniDBReader.h"
#include "support/IsolatedUserDirs.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

using test::MessageOf;

using Names = std::vector<std::string>;

/// Collects the lines of one logger while it lives.
class LogCapture {
public:
    explicit LogCapture(std::string_view logger) : logger_(TLog::GetLogger(logger)) {
        logger_.AddAppender(&appender_);
    }
    ~LogCapture() { logger_.RemoveAppender(&appender_); }
    bool Holds(const std::string& text) const { return appender_.GetText().find(text) != std::string::npos; }
    std::string Text() const { return appender_.GetText(); }

private:
    TLogger& logger_;
    TMemoryLogAppender appender_;
};

/// The message of the error `action` raises, or "<no error>".
class UniDBReaderTest : public test::TdsServerFixture {
protected:
    void SetUp() override {
        std::string script = "create table dbo.Orders (id int, customer nvarchar(20))\nGO\n";
        for (int i = 1; i <= 25; ++i) {
            script += "insert into dbo.Orders values (" + std::to_string(i) + ", N'c" + std::to_string(i) + "')\n";
        }
        Run(script);
        factory_.SetConnection(&Db());
    }

    std::unique_ptr<TDBReader> TableReader() {
        auto reader = factory_.CreateDataReader();
        reader->SetSourceKind("Table");
        reader->SetSchemaName("dbo");
        reader->SetTableName("Orders");
        reader->SetSqlText("select * from [dbo].[Orders]");
        return reader;
    }

    std::unique_ptr<TDBReader> QueryReader(const std::string& sql) {
        auto reader = factory_.CreateDataReader();
        reader->SetSourceKind("Query");
        reader->SetTableName("Query1");
        reader->SetSqlText(sql);
        return reader;
    }

    static std::vector<std::string> FirstColumn(TDBReader& reader) {
        std::vector<std::string> values;
        for (; reader.HasNext(); reader.Next()) values.emplace_back(reader.GetValue(0));
        return values;
    }

    static Names Numbers(int from, int to) {
        Names numbers;
        for (int i = from; i <= to; ++i) numbers.push_back(std::to_string(i));
        return numbers;
    }

    TDBConvertObjectFactory factory_;
};

TEST_F(UniDBReaderTest, TheConvertFactoryGivesAReaderThatReadsATableRowByRow) {
    auto reader = TableReader();
    ASSERT_NE(dynamic_cast<TUniDBReader*>(reader.get()), nullptr);
    reader->Open();
    EXPECT_EQ(reader->GetRecordIndex(), 1);
    EXPECT_EQ(reader->GetTotalRows(), 25);
    EXPECT_EQ(reader->GetColumnCount(), 2);
    EXPECT_EQ(reader->GetColumnName(1), "customer");
    EXPECT_EQ(reader->GetValue(1), "c1");
    EXPECT_EQ(FirstColumn(*reader), Numbers(1, 25));
    EXPECT_EQ(reader->GetRecordIndex(), 26);
    reader->Close();
    EXPECT_EQ(reader->GetTotalRows(), 0);
    EXPECT_EQ(reader->GetColumnCount(), 0);
}

TEST_F(UniDBReaderTest, ADeclareBatchBeforeItsSelectIsReadAndAFailingCountLeavesMinusOne) {
    LogCapture global(TLog::kGlobal);
    std::string sql = "declare @min int = 20\nselect id from dbo.Orders where id > @min";
    auto reader = QueryReader(sql);
    reader->Open();
    EXPECT_EQ(reader->GetTotalRows(), -1);
    EXPECT_TRUE(global.Holds("count query error: select count(1) from (" + sql + ") a\r\n")) << global.Text();
    EXPECT_EQ(FirstColumn(*reader), Numbers(21, 25));
}

TEST_F(UniDBReaderTest, BatchesSeparatedByGoRunBeforeTheRowsAreRead) {
    auto reader = QueryReader("create table #recent (id int)\nGO\ninsert into #recent select id from dbo.Orders "
                              "where id <= 3\nGO\nselect id from #recent order by id");
    reader->Open();
    EXPECT_EQ(FirstColumn(*reader), Numbers(1, 3));
}

TEST_F(UniDBReaderTest, GotoIndexMovesForwardAndRefusesToRestartAtTheEnd) {
    auto reader = TableReader();
    EXPECT_EQ(MessageOf([&] { reader->GotoIndex(1); }), "Query is nil");
    reader->Open();
    reader->GotoIndex(1);
    EXPECT_EQ(reader->GetValue(0), "1");
    reader->GotoIndex(4);
    EXPECT_EQ(reader->GetRecordIndex(), 4);
    EXPECT_EQ(reader->GetValue(0), "4");
    FirstColumn(*reader);
    EXPECT_EQ(MessageOf([&] { reader->GotoIndex(1); }), "Query is end");
    reader->Close();
    EXPECT_EQ(MessageOf([&] { reader->GotoIndex(1); }), "Query is not active");
}

TEST_F(UniDBReaderTest, OpenFirstOnATableRunsTheTopStatement) {
    LogCapture global(TLog::kGlobal);
    auto reader = TableReader();
    reader->OpenFirst(10);
    EXPECT_TRUE(global.Holds("TUniDBReader.OpenFirst\r\n")) << global.Text();
    EXPECT_TRUE(global.Holds("select top 10 * from [dbo].[Orders]\r\n")) << global.Text();
    EXPECT_EQ(reader->GetTotalRows(), 10);
    EXPECT_EQ(reader->GetColumnCount(), 2);
    EXPECT_EQ(FirstColumn(*reader), Numbers(1, 10));
}

TEST_F(UniDBReaderTest, OpenFirstOnAQueryRunsTheWholeQuery) {
    auto reader = QueryReader("select id from dbo.Orders where id > 5");
    reader->OpenFirst(10);
    EXPECT_EQ(reader->GetTotalRows(), 20);
    EXPECT_EQ(FirstColumn(*reader), Numbers(6, 25));
}

TEST_F(UniDBReaderTest, OpenFirstOfAMissingTableLeavesAnEmptyReader) {
    auto reader = TableReader();
    reader->SetSqlText("select * from [dbo].[Missing]");
    reader->OpenFirst(10);
    EXPECT_FALSE(reader->HasNext());
    EXPECT_EQ(reader->GetColumnCount(), 0);
    EXPECT_EQ(reader->GetTotalRows(), -1);
}

TEST_F(UniDBReaderTest, OpenFailuresAreLoggedAndRaisedWithTheServerMessage) {
    LogCapture global(TLog::kGlobal);
    LogCapture commandLine(TLog::kCommandLine);
    auto reader = QueryReader("select * from dbo.Missing");
    EXPECT_EQ(MessageOf([&] { reader->Open(); }), "Invalid object name 'dbo.Missing'.");
    EXPECT_TRUE(global.Holds("Script Error: select * from dbo.Missing\r\nInvalid object name 'dbo.Missing'."));
    EXPECT_TRUE(commandLine.Holds("Run sql error: select * from dbo.Missing\r\nInvalid object name 'dbo.Missing'."));
}

TEST_F(UniDBReaderTest, TheReadBufferSetsTheRowsPerFetch) {
    TConfigSettings settings = TConfigSettings::Current();
    TConfigSettings saved = settings;
    settings.ReadBuffer = 3;
    TConfigSettings::SetCurrent(settings);
    auto reader = TableReader();
    TConfigSettings::SetCurrent(saved);
    EXPECT_EQ(reader->GetFetchRows(), 3);
    reader->Open();
    EXPECT_EQ(FirstColumn(*reader), Numbers(1, 25));
}

/// One column type whose empty value ('' or 0x) must stay apart from NULL:
/// its declaration, the literals of its empty and of an ordinary value, and
/// the text of the ordinary one.
struct EmptyValueCase {
    std::string declaration;
    std::string empty;
    std::string value;
    std::string text;
};

/// Short types are fetched in row arrays; a long type makes its result be
/// read row by row, piece by piece: both ways have their own NULL indicator.
const std::vector<EmptyValueCase>& EmptyValueCases() {
    static const std::vector<EmptyValueCase> cases{
        {"varchar(10)", "''", "'a'", "a"},
        {"nvarchar(10)", "N''", "N'\xC3\xA9'", "\xC3\xA9"},
        {"varchar(max)", "''", "'long'", "long"},
        {"nvarchar(max)", "N''", "N'\xC3\xBC'", "\xC3\xBC"},
        {"text", "''", "'t'", "t"},
        {"ntext", "N''", "N'n'", "n"},
        {"varbinary(8)", "0x", "0x01FF", "01FF"},
        {"varbinary(max)", "0x", "0x0A0B", "0A0B"},
        {"image", "0x", "0x00", "00"},
    };
    return cases;
}

/// Whether a row's value is NULL, and its text.
struct ReadValue {
    bool null;
    std::string text;
    bool operator==(const ReadValue&) const = default;
};

void PrintTo(const ReadValue& value, std::ostream* out) {
    *out << (value.null ? "NULL" : "'" + value.text + "'");
}

class UniDBReaderNullTest : public test::TdsServerFixture {
protected:
    void SetUp() override {
        std::string script;
        int n = 0;
        for (const auto& c : EmptyValueCases()) {
            std::string table = "dbo.t" + std::to_string(n++);
            script += "create table " + table + " (id int, v " + c.declaration + ")\nGO\n";
            // An empty value after the NULL, too: a NULL must not stick to its column.
            int id = 0;
            for (const auto& literal : {c.empty, std::string("NULL"), c.value, c.empty}) {
                script += "insert into " + table + " values (" + std::to_string(++id) + ", " + literal + ")\nGO\n";
            }
        }
        Run(script);
        factory_.SetConnection(&Db());
    }

    std::unique_ptr<TDBReader> CaseReader(int n) {
        auto reader = factory_.CreateDataReader();
        reader->SetSourceKind("Query");
        reader->SetTableName("Query1");
        reader->SetSqlText("select id, v from dbo.t" + std::to_string(n) + " order by id");
        return reader;
    }

    /// Column `column` of every row left.
    static std::vector<ReadValue> Column(TDataReader& reader, int column) {
        std::vector<ReadValue> values;
        for (; reader.HasNext(); reader.Next()) {
            values.push_back({reader.IsNull(column), std::string(reader.GetValue(column))});
        }
        return values;
    }

    TDBConvertObjectFactory factory_;
};

TEST_F(UniDBReaderNullTest, AnEmptyValueIsNoNull) {
    int n = 0;
    for (const auto& c : EmptyValueCases()) {
        SCOPED_TRACE(c.declaration);
        auto reader = CaseReader(n++);
        reader->Open();
        EXPECT_EQ(Column(*reader, 1),
                  (std::vector<ReadValue>{{false, ""}, {true, ""}, {false, c.text}, {false, ""}}));
        EXPECT_TRUE(reader->IsNull(1)) << "past the last row";
        reader->Close();
        EXPECT_TRUE(reader->IsNull(1)) << "closed";
    }
}

TEST_F(UniDBReaderNullTest, TheColumnChoiceAndTheRowWindowPassTheNullOfTheirOwnColumn) {
    int n = 0;
    for (const auto& c : EmptyValueCases()) {
        SCOPED_TRACE(c.declaration);
        auto reader = CaseReader(n++);
        // v first, then a column without source, then id.
        TPartColumnDataReader columns(*reader, {"1", "-1", "0"});
        TPartRowDataReader window(columns, 2, 2);
        window.Open();
        window.GotoIndex(1);
        ASSERT_TRUE(window.HasNext());
        EXPECT_TRUE(window.IsNull(0));
        EXPECT_TRUE(window.IsNull(1)) << "a column without source is NULL";
        EXPECT_FALSE(window.IsNull(2));
        window.Next();
        EXPECT_EQ(Column(window, 0), (std::vector<ReadValue>{{false, c.text}}));

        reader->Open();
        EXPECT_EQ(Column(columns, 0),
                  (std::vector<ReadValue>{{false, ""}, {true, ""}, {false, c.text}, {false, ""}}));
    }
}

TEST(UniDBReaderTextTest, DescriptionsOfTablesAndQueries) {
    TUniDBReader reader;
    reader.SetSourceKind("Table");
    reader.SetSchemaName("dbo");
    reader.SetTableName("Orders");
    EXPECT_EQ(reader.GetDescription(), "From Table: dbo.Orders");
    reader.SetSchemaName("");
    EXPECT_EQ(reader.GetDescription(), "From Table: Orders");
    reader.SetSourceKind("Query");
    reader.SetSqlText("select 1");
    EXPECT_EQ(reader.GetDescription(), "From Query: select 1");
    std::string longSql = "select a" + std::string(280, ' ') + "from t where x = 1";
    ASSERT_GT(longSql.size(), 256u);
    reader.SetSqlText(longSql);
    EXPECT_EQ(reader.GetDescription(),
              "From Query: " + longSql.substr(0, 40) + "   ......   " + longSql.substr(longSql.size() - 20));
}

TEST(UniDBReaderTextTest, BadFilesOfTablesAndQueriesStayApartInTheDocumentsFolder) {
    test::IsolatedUserDirs dirs;
    struct Case {
        const char* kind;
        const char* schema;
        const char* table;
        const char* file;
    };
    const Case cases[] = {
        {"Table", "dbo", "Orders", "_.dbo.Orders_bad.csv"},
        {"Table", "dbo", "../../etc/Passwd", "_.dbo.%2E%2E%2F%2E%2E%2Fetc%2FPasswd_bad.csv"},
        {"Query", "", "orders", "_.orders_bad.csv"},
    };
    TUniDBReader reader;
    for (const auto& c : cases) {
        reader.SetSourceKind(c.kind);
        reader.SetSchemaName(c.schema);
        reader.SetTableName(c.table);
        std::string path = reader.GetBadFileName();
        EXPECT_EQ(path, DocumentsFolder() + c.file);
        EXPECT_EQ(std::filesystem::path(path).parent_path().string() + "/", DocumentsFolder());
    }
    EXPECT_TRUE(std::filesystem::is_directory(DocumentsFolder()));
    EXPECT_EQ(std::filesystem::status(DocumentsFolder()).permissions(), std::filesystem::perms::owner_all)
        << "the folder of rejected rows is its owner's alone";
}

}  // namespace
}  // namespace stilbrook
