/*
 * Runs the executable on saved session files and checks how columns are mapped to document fields:
 * by name across similar tables, into embedded documents, or refused when two columns would meet
 * in one field. `Session` writes the keys of a case to a file, `Run` starts the executable with it
 * and keeps the log in `report_`, and `Json` or `Documents` read the result back from MongoDB. The
 * servers and source tables are shared by the suite, whereas the target database is named anew in
 * `SetUp`. Several tests expect a collection to be absent or to hold just their own marker, so
 * they rely on a target without leftovers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"

namespace stilbrook {
namespace {

/// Tables of one shape in other column orders, one lacking a column and one
/// with a column more: what a similar-tables run must take by name.
constexpr const char* kMapTablesSql = R"(create schema mapq
GO
create table mapq.t1 (id int primary key, name nvarchar(20), qty int)
GO
create table mapq.t2 (qty int, id int primary key, name nvarchar(20))
GO
create table mapq.t3 (id int primary key, name nvarchar(20))
GO
create table mapq.t4 (id int primary key, name nvarchar(20), qty int, extra int)
GO
insert into mapq.t1 values (1, 'one', 10), (2, 'two', 20)
insert into mapq.t2 values (30, 3, 'three')
insert into mapq.t3 values (4, 'four')
insert into mapq.t4 values (5, 'five', 50, 500)
)";

/// Saved sessions, written as the wizard writes them, run by the real
/// executable; the documents are read back with the MongoDB client.
class SavedSessionMapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        servers_ = test::E2eServers::WithDemoShop("map-secret");
        // The GO lines split the script into batches, which T-SQL needs here because CREATE SCHEMA
        // must come first in its batch.
        servers_->RunSql("DemoShop", kMapTablesSql);
    }
    static void TearDownTestSuite() { servers_.reset(); }

    void SetUp() override { database_ = test::TestDatabaseName("map_"); }

    /// Writes a session file of the given kind ("uld", "ulq", "ula", "uls")
    /// holding the "[Convert]" keys, one per line.
    std::string Session(const std::string& extension, const std::string& keys) {
        // There is one file per extension, so a second session of the same kind overwrites the
        // first. Run a session before writing the next one.
        std::string path = dirs_.File("session." + extension);
        std::ofstream(path, std::ios::trunc) << "[Convert]\n" << keys;
        return path;
    }

    /// Runs the session; the run's report is left in `report_`.
    int Run(const std::string& session, const std::vector<std::string>& more = {}) {
        std::string log = dirs_.File("run.log");
        // The log is removed first, so that `report_` is empty instead of outdated if the run
        // writes none.
        std::filesystem::remove(log);
        std::vector<std::string> arguments{"session=" + session, "logfile=" + log};
        arguments.insert(arguments.end(), more.begin(), more.end());
        for (const auto& param : servers_->LogonParams("DemoShop", database_)) arguments.push_back(param);
        int code = test::RunProcess(STILBROOK_BINARY, arguments, dirs_.Environment()).ExitCode;
        // Binary mode keeps the line ends of the log as they were written.
        std::ifstream in(log, std::ios::binary);
        report_.assign(std::istreambuf_iterator<char>(in), {});
        return code;
    }

    std::vector<TBsonDocument> Documents(const std::string& collection) const {
        return servers_->Documents(database_, collection);
    }
    std::int64_t Count(const std::string& collection) const { return servers_->Count(database_, collection); }
    /// Each document as shell JSON without its generated "_id".
    std::vector<std::string> Json(const std::string& collection) const {
        std::vector<std::string> texts;
        for (const auto& document : Documents(collection)) {
            std::string json = document.ToJson(false);
            // Cuts a generated id, which differs from run to run: {"_id": ObjectId("..."), "kept":
            // true} becomes {"kept": true}. It relies on the id being first and on another field
            // following it. An id mapped from a column is a number, not an ObjectId, and stays in
            // the text.
            if (document.TypeOf("_id") == TBsonType::ObjectId) json = "{" + json.substr(json.find("), ") + 3);
            texts.push_back(json);
        }
        return texts;
    }
    void Insert(const std::string& collection, const std::string& json) const {
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), database_, "", ""});
        // `json` is pasted into the documents array, so it has to be one document or several with
        // commas between them.
        client.RunCommand(TBsonDocument::FromJson(R"({"insert": ")" + collection + R"(", "documents": [)" + json + "]}"));
    }
    bool Reports(const std::string& text) const { return report_.find(text) != std::string::npos; }

    // The lists of columns, names and target fields match by position: id goes to _id, name to
    // label and qty to count. SourceTable names t1, whose map the other tables follow. `extra`
    // must end with a line break, since the next key follows directly.
    static std::string SimilarTables(const std::string& tables, const std::string& extra = "") {
        return "ConvertType=TableSetToMongoCollection\nSourceType=TableSet\nDestType=MongoCollection\n"
               "SourceSchema=mapq\nShowViews=0\nSelectedItems=" + tables +
               "\nColumns=1|2|3\nSelectedColumnNames=id|name|qty\nMapColumns=1\nSourceTable=t1\n"
               "Collection=similar\nLoadType=Replace\nDestFields=_id|label|count\n" + extra +
               "LoadRowsType=All\nErrorsToAllow=50\n";
    }

    test::IsolatedUserDirs dirs_;
    std::string database_;
    std::string report_;
    static inline std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(SavedSessionMapTest, EverySimilarTableFollowsTheFieldMapByColumnName) {
    // The demo's quarters, mapped in the wizard: two renamed, units left out.
    std::string session = Session("uls",
        "ConvertType=TableSetToMongoCollection\nSourceType=TableSet\nDestType=MongoCollection\n"
        "SourceSchema=sales\nShowViews=0\nSelectedItems=sales_2023_q1,sales_2023_q2,sales_2023_q3\n"
        "Columns=1|2|3|4|6|7\nSelectedColumnNames=sale_id|region|month_no|amount|rep|sold_on\nMapColumns=1\n"
        "SourceTable=sales_2023_q1\nCollection=sales\nLoadType=Replace\n"
        "DestFields=_id|region|month_no|revenue|sales_rep|sold_on\nLoadRowsType=All\nErrorsToAllow=50\n");
    ASSERT_EQ(Run(session), 0) << report_;
    auto documents = Documents("sales");
    ASSERT_EQ(documents.size(), 1200u) << report_;
    // Samples the documents 0, 399, 798 and 1197, so that the checks reach from the start of the
    // 1200 nearly to the end.
    for (std::size_t i = 0; i < documents.size(); i += 399) {
        SCOPED_TRACE(documents[i].ToJson(false));
        // Column 5, the units, is not in the session's list and must be missing, while amount and
        // rep arrive as revenue and sales_rep.
        EXPECT_EQ(documents[i].Keys(),
                  (std::vector<std::string>{"_id", "region", "month_no", "revenue", "sales_rep", "sold_on"}));
        EXPECT_EQ(documents[i].TypeOf("sales_rep"), TBsonType::Utf8);
        EXPECT_EQ(documents[i].TypeOf("sold_on"), TBsonType::DateTime);
    }

    // Another column order is taken by name.
    ASSERT_EQ(Run(Session("uls", SimilarTables("t1,t2"))), 0) << report_;
    // The row of t2 is stored as 30, 3, 'three' in the order qty, id, name. Taken by position it
    // would get the _id 30; taken by name it gets 3.
    EXPECT_EQ(Json("similar"), (std::vector<std::string>{
                                   R"({"_id": NumberLong(1), "label": "one", "count": NumberLong(10)})",
                                   R"({"_id": NumberLong(2), "label": "two", "count": NumberLong(20)})",
                                   R"({"_id": NumberLong(3), "label": "three", "count": NumberLong(30)})"}));
}

// Tries both kinds of difference, a column too few in t3 and one too many in t4. Although t1
// itself fits and is listed first, its rows must not show up either when the other table fails.
TEST_F(SavedSessionMapTest, ASimilarTableWhoseColumnsDifferFailsBeforeAnyRow) {
    EXPECT_EQ(Run(Session("uls", SimilarTables("t1,t3"))), 1) << report_;
    EXPECT_TRUE(Reports("t3: its columns differ from those of t1, the first table, whose field map every table "
                        "takes by column name. Missing: qty."))
        << report_;
    EXPECT_EQ(Count("similar"), 0) << "a table that fails leaves the collection as it was: not there";

    EXPECT_EQ(Run(Session("uls", SimilarTables("t1,t4"))), 1) << report_;
    EXPECT_TRUE(Reports("Not in t1: extra (IgnoreExtraColumns=1 in the session leaves such columns out).")) << report_;
    EXPECT_EQ(Count("similar"), 0);

    // The same tables pass once extra columns are allowed: the value 500 of t4 is left out and the
    // other three fields are stored.
    ASSERT_EQ(Run(Session("uls", SimilarTables("t1,t4", "IgnoreExtraColumns=1\n"))), 0) << report_;
    EXPECT_EQ(Json("similar").back(), R"({"_id": NumberLong(5), "label": "five", "count": NumberLong(50)})");
}

// Two things are checked together: "&Replace" must act like Replace, and a run must empty a shared
// collection once, not again for its second table.
TEST_F(SavedSessionMapTest, AReplaceSavedWithItsMnemonicReplacesAndARunReplacesACollectionOnce) {
    // Two tables into one collection, saved as older versions saved Replace.
    std::string session = Session("ula",
        "ConvertType=TableSetToMongoCollectionSet\nSourceType=TableSet\nDestType=MongoCollectionSet\n"
        "SourceSchema=mapq\nShowViews=0\nSelectedItems=t1,t3\nSourceTable=t1\nLoadType=&Replace\n"
        "CollectionMaps=-1;t1;both|-1;t3;both\nFieldsMaps=\nLoadRowsType=All\nErrorsToAllow=50\n");
    Insert("both", R"({"old": 1})");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_EQ(Run(session, {"verify=count"}), 0) << report_;
        // t1 brings 2 rows and t3 brings 1. Emptying the collection for both tables would leave 1
        // document, and not emptying it would give 4 after the first run because of the old one.
        EXPECT_EQ(Count("both"), 3) << report_;
        EXPECT_FALSE(Reports("NOT VERIFIED")) << report_;
        EXPECT_TRUE(Reports("Verified: the collection holds 3 documents, 3 were written into it")) << report_;
    }
}

TEST_F(SavedSessionMapTest, AMapThatWouldDropAColumnIsRefusedWhenTheSessionLoads) {
    // This document shows that a refused session neither drops nor fills its target.
    Insert("t1", R"({"kept": true})");
    // Both maps clash at the third field. The first names "name" twice; in the second "a/b" is
    // stored as a_b, since a slash becomes an underscore, and so meets the real a_b.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"uld", "ConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
                "SourceSchema=mapq\nSourceTable=t1\nColumns=1|2|3\nSelectedColumnNames=id|name|qty\nMapColumns=1\n"
                "Collection=t1\nLoadType=Replace\nDestFields=id|name|name\nLoadRowsType=All\n"},
        {"ula", "ConvertType=TableSetToMongoCollectionSet\nSourceType=TableSet\nDestType=MongoCollectionSet\n"
                "SourceSchema=mapq\nSelectedItems=t1\nSourceTable=t1\nLoadType=Replace\n"
                "CollectionMaps=-1;t1;t1\nFieldsMaps=t1=-1;id;id;;0|-1;name;a/b;;0|-1;qty;a_b;;0\n"
                "LoadRowsType=All\n"},
    };
    for (const auto& [extension, keys] : cases) {
        SCOPED_TRACE(extension);
        EXPECT_EQ(Run(Session(extension, keys)), 1) << report_;
        EXPECT_TRUE(Reports("is refused: field #3")) << report_;
        EXPECT_TRUE(Reports("one of the two columns would be lost")) << report_;
        // The refusal must come before the Replace takes effect, otherwise the marker would be
        // gone although no row was loaded.
        EXPECT_EQ(Json("t1"), (std::vector<std::string>{R"({"kept": true})"})) << "nothing dropped or written";
    }
}

TEST_F(SavedSessionMapTest, DotsMakeEmbeddedDocumentsAndSlashesUnderscores) {
    // The field item.name is split at its dot, while item/qty stays one field with the slash
    // replaced.
    std::string session = Session("uld",
        "ConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
        "SourceSchema=mapq\nSourceTable=t1\nColumns=1|2|3\nSelectedColumnNames=id|name|qty\nMapColumns=1\n"
        "Collection=paths\nLoadType=Replace\nDestFields=_id|item.name|item/qty\nLoadRowsType=All\n");
    ASSERT_EQ(Run(session), 0) << report_;
    // The embedded document comes last even though its column is mapped before qty, so the
    // expected text depends on this order.
    EXPECT_EQ(Json("paths").front(), R"({"_id": NumberLong(1), "item_qty": NumberLong(10), "item": {"name": "one"}})");
}

// For id 2 the query returns '{not json}', which looks like JSON but is not, so that one row is
// rejected and the run ends with code 2.
TEST_F(SavedSessionMapTest, TheRejectedRowsOfAQueryAreNamedAfterItsCollection) {
    std::string session = Session("ulq",
        "ConvertType=QueryToMongoCollection\nSourceType=Query\nDestType=MongoCollection\n"
        "Sql=select id, case when id = 2 then '{not json}' else name end as note from mapq.t1\n"
        "Collection=query_notes\nLoadType=Replace\nDestFields=_id|note\nLoadRowsType=All\n");
    EXPECT_EQ(Run(session), 2) << report_;
    std::string folder = dirs_.Home() + "/Documents/Stilbrook/";
    // A query has no source table to be named after, so the file name joins the source database
    // and the collection, without a schema.
    EXPECT_TRUE(std::filesystem::exists(folder + "DemoShop.query_notes_bad.csv")) << report_;
    EXPECT_FALSE(std::filesystem::exists(folder + "DemoShop.Data_bad.csv"));
}

}  // namespace
}  // namespace stilbrook
