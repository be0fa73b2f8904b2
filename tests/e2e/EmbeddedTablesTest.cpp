/*
 * Runs the converter executable on session files against the two test servers and checks the
 * documents, the log and the CSV files it leaves. Session writes the file, Run starts the binary
 * with the logon parameters, and Rows and ByKey read both databases back over connections of their
 * own, so the expected values come from SQL and not from the converter. The servers and the
 * DemoShop database are shared by the suite, and tables a test creates there stay, so such tests
 * use table names of their own. The MongoDB database and the user folders belong to a single test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "E2eServers.h"
#include "mongo/BsonDocument.h"
#include "platform/TextUtil.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// Collections whose documents embed related tables of the demo shop, run
/// by the executable from saved sessions; every document is compared, with
/// another client, with what the joins give in SQL.
class EmbeddedTablesTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "embed-secret";

    static void SetUpTestSuite() { servers_ = test::E2eServers::WithDemoShop(kSqlPassword); }
    static void TearDownTestSuite() { servers_.reset(); }

    // The name comes from the running test, so tests that all load a collection "orders" do not
    // see each other's documents; the preview test relies on that when it expects none. A name
    // past 63 bytes is cut and ends in a hash, as for the incremental merge test, where 6 + 67
    // characters make 73.
    void SetUp() override { database_ = test::TestDatabaseName("embed_"); }

    /// A table-to-collection session of dbo.`table` into `collection`, then
    /// the "Embed N" sections.
    std::string Session(const std::string& table, const std::string& collection, const std::string& convert,
                        const std::vector<std::string>& embeds) {
        // The file is named after the collection, so a second session for the same collection in
        // one test replaces the first and has the same path. The stream closes when the function
        // returns, before Run can hand the file to the binary.
        std::string path = dirs_.File(collection + ".uld");
        std::ofstream file(path, std::ios::trunc);
        // `convert` continues the [Convert] section, so it has to come before the first [Embed N]
        // header and end with a newline. LoadType=Replace is added unless `convert` brings a
        // LoadType of its own, as the merge test does.
        file << "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
                "SourceSchema=dbo\nSourceTable=" << table << "\nCollection=" << collection
             << (convert.find("LoadType=") == std::string::npos ? "\nLoadType=Replace" : "")
             << "\nLoadRowsType=All\nErrorsToAllow=0\n" << convert;
        // Sections are numbered from 1 in the order given. Each text must end with a newline, or
        // the next header would run into its last value.
        for (std::size_t i = 0; i < embeds.size(); ++i) file << "[Embed " << i + 1 << "]\n" << embeds[i];
        return path;
    }

    // Starts the binary and waits for its result. The tests expect exit code 0 for a full load,
    // even one with orphans, 2 when rows were rejected and 1 when the item failed before loading.
    test::ProcessResult Run(const std::string& session, const std::vector<std::string>& more = {}) {
        // Several tests run more than once, and a message left by an earlier run could satisfy a
        // search meant for this one.
        std::filesystem::remove(dirs_.File("run.log"));
        std::vector<std::string> arguments{"session=" + session, "logfile=" + dirs_.File("run.log")};
        arguments.insert(arguments.end(), more.begin(), more.end());
        for (const auto& param : servers_->LogonParams("DemoShop", database_)) arguments.push_back(param);
        // The environment comes from `dirs_`, the same object under which the tests write
        // config.ini and look for the CSV files.
        return test::RunProcess(STILBROOK_BINARY, arguments, dirs_.Environment());
    }

    // Reads the file anew at each call, so a test that runs again must call it again or search the
    // text of the earlier run.
    std::string Log() const { return test::FileText(dirs_.File("run.log")); }
    std::string Folder() const { return dirs_.Home() + "/Documents/Stilbrook/"; }

    /// Rows of `sql`, each column's text ("NULL" for none).
    std::vector<std::vector<std::string>> Rows(const std::string& sql) const {
        std::vector<std::vector<std::string>> rows;
        for (const auto& row : servers_->QueryRows("DemoShop", sql)) {
            std::vector<std::string> values;
            // "NULL" is also what Text gives for a field that is not there, so a row and a
            // document can be compared as plain lists of text.
            for (const auto& value : row) values.push_back(value ? *value : "NULL");
            rows.push_back(values);
        }
        return rows;
    }

    /// The documents of `collection` by the integer field `key`.
    std::map<std::int64_t, TBsonDocument> ByKey(const std::string& collection, const std::string& key) const {
        std::map<std::int64_t, TBsonDocument> documents;
        for (auto& document : servers_->Documents(database_, collection)) {
            // The key is read before the document is moved into the map. On a duplicate key
            // `emplace` keeps the first document and the test fails, so a size check on the map
            // cannot pass unnoticed over a row written twice.
            std::int64_t id = document.GetInt64(key);
            EXPECT_TRUE(documents.emplace(id, std::move(document)).second) << "two documents of " << id;
        }
        return documents;
    }

    // Brings a field to the text form Rows gives, so the integer 7 becomes "7" whether stored in
    // 32 or 64 bits. A field of another type gives "?", which shows up as a failed comparison.
    static std::string Text(const TBsonDocument& document, const std::string& field) {
        switch (document.TypeOf(field)) {
            case TBsonType::Utf8: return document.GetString(field);
            case TBsonType::Int32:
            case TBsonType::Int64: return std::to_string(document.GetInt64(field));
            default: return document.Has(field) ? "?" : "NULL";
        }
    }

    /// Runs the orders session and compares every document with the joins.
    void CheckOrders(bool cached);

    static inline std::unique_ptr<test::E2eServers> servers_;
    // GoogleTest makes a new fixture object for each test, so a config.ini written by one test
    // does not reach the next.
    test::IsolatedUserDirs dirs_;
    std::string database_;
};

constexpr const char* kOrderFields = "DestFields=order_id|customer_id|order_date|status|total|shipping|tracking\n";
// ParentColumns are columns of the row that receives the array, Columns those of the embedded
// table. OrderBy fixes the order of the elements, which CheckOrders compares index by index.
constexpr const char* kLines =
    "Field=lines\nKind=Array\nSchema=dbo\nTable=order_items\nParentColumns=order_id\nColumns=order_id\n"
    "OrderBy=line_no\nForeignKey=fk_order_items_order\n";
// Parent names the Field of another embedding, so the product goes into each line and not into the
// order. ParentColumns is therefore a column of order_items.
constexpr const char* kLineProduct =
    "Parent=lines\nField=product\nKind=Document\nTable=products\nParentColumns=product_id\nColumns=product_id\n"
    "SelectedColumnNames=product_id|sku|name\n";
// DestFields renames the selected columns by position: first_name becomes firstName, last_name
// becomes lastName, and city keeps its name.
constexpr const char* kCustomer =
    "Field=customer\nKind=Document\nTable=customers\nParentColumns=customer_id\nColumns=customer_id\n"
    "SelectedColumnNames=first_name|last_name|city\nDestFields=firstName|lastName|city\n";

TEST_F(EmbeddedTablesTest, OrdersCarryTheirLinesEachWithItsProductAndTheirCustomer) {
    // Small tables of documents are read once into memory; without that
    // each is a stream joined to its parents: the documents are the same.
    for (const char* cache : {"", "0"}) {
        // An empty `cache` leaves the setting out, so the first pass runs with the default; the
        // second sets it to 0.
        SCOPED_TRACE(std::string("EmbedCacheRows=") + cache);
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
        // Truncating matters on the first pass too, since it leaves an empty file. The temporary
        // stream is closed at the end of the statement, before the binary starts. The parentheses
        // are needed because `<<` binds more tightly than `?:`.
        std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini", std::ios::trunc)
            << (*cache != 0 ? std::string("[Convert]\nEmbedCacheRows=") + cache + "\n" : "");
        // This compares the first character with the terminating zero: "" gives true, while "0"
        // starts with the digit character and gives false. The second pass loads the same
        // collection again, which Session's LoadType=Replace allows for.
        CheckOrders(*cache == 0);
    }
}

void EmbeddedTablesTest::CheckOrders(bool cached) {
    // An ASSERT that fails here returns from this method alone, so the caller still goes on to its
    // next pass.
    auto result = Run(Session("orders", "orders", kOrderFields, {kLines, kLineProduct, kCustomer}));
    std::string log = Log();
    ASSERT_EQ(result.ExitCode, 0) << log;
    // Presence is compared with `cached`, so the message must be there with the default setting
    // and must be missing when the cache is off.
    EXPECT_EQ(log.find("rows of dbo.customers are read once, for the documents that reference them") !=
                  std::string::npos,
              cached)
        << log;
    EXPECT_EQ(log.find("rows of dbo.products are read once") != std::string::npos, cached) << log;

    // What the joins give, order by order.
    std::map<std::int64_t, std::vector<std::vector<std::string>>> lines;
    // The rows come sorted by line_no, as OrderBy in `kLines` asks, so that row `i` of an order
    // stands for element `i` of its array.
    for (const auto& row : Rows("select l.order_id, l.line_no, l.quantity, p.product_id, p.sku, p.name from "
                                "dbo.order_items l join dbo.products p on p.product_id = l.product_id "
                                "order by l.order_id, l.line_no")) {
        lines[std::stoll(row[0])].push_back({row[1], row[2], row[3], row[4], row[5]});
    }
    std::map<std::int64_t, std::vector<std::string>> customers;
    for (const auto& row : Rows("select o.order_id, c.first_name, c.last_name, c.city from dbo.orders o "
                                "join dbo.customers c on c.customer_id = o.customer_id")) {
        customers[std::stoll(row[0])] = {row[1], row[2], row[3]};
    }
    auto documents = ByKey("orders", "order_id");
    // Equal counts, unique keys from ByKey and the comparisons by order id below together show
    // that the collection holds the orders of the table and no others.
    ASSERT_EQ(documents.size(), Rows("select order_id from dbo.orders").size());
    std::int64_t embedded = 0;
    for (const auto& [id, document] : documents) {
        SCOPED_TRACE("order " + std::to_string(id));
        TBsonDocument array = document.GetArray("lines");
        std::vector<std::string> keys = array.Keys();
        // For an order without lines, `lines[id]` adds an empty list and the array has to be empty
        // as well. Stopping here on a mismatch keeps the index `i` below within both lists.
        ASSERT_EQ(keys.size(), lines[id].size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            TBsonDocument line = array.GetDocument(keys[i]);
            EXPECT_FALSE(line.Has("order_id")) << "the array's reference to its parent is left out";
            EXPECT_FALSE(line.Has("product_id")) << "the product document stands for it";
            TBsonDocument product = line.GetDocument("product");
            // product_id is taken from the product document, since the line itself no longer has
            // it; the other two columns of the line stay where they were.
            EXPECT_EQ((std::vector<std::string>{Text(line, "line_no"), Text(line, "quantity"),
                                                Text(product, "product_id"), Text(product, "sku"),
                                                Text(product, "name")}),
                      lines[id][i]);
        }
        // The sum over the documents is the number the log must report, so the log is checked
        // against what was stored and not against itself.
        embedded += static_cast<std::int64_t>(keys.size());
        TBsonDocument customer = document.GetDocument("customer");
        EXPECT_EQ((std::vector<std::string>{Text(customer, "firstName"), Text(customer, "lastName"),
                                            Text(customer, "city")}),
                  customers[id]);
    }
    std::string rows = std::to_string(embedded);
    EXPECT_NE(log.find("Embedded DemoShop.dbo.order_items into orders.lines: " + rows + " rows read, " + rows +
                       " embedded, 0 orphans, 0 in rejected documents"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Verified: dbo.order_items holds " + rows + " rows, each read once"), std::string::npos) << log;
    std::string products = std::to_string(Rows("select product_id from dbo.products").size());
    // The two ways of reading count differently. With the cache, the log gives the references
    // found and the size of the table, read once; with a stream, it gives a row read for each
    // reference. The number embedded is the same, one product for each line.
    EXPECT_NE(log.find("Embedded DemoShop.dbo.products into orders.lines.product: " +
                       (cached ? rows + " references found (its " + products + " rows read once)" : rows + " rows read") +
                       ", " + rows + " embedded"),
              std::string::npos)
        << log;
}


TEST_F(EmbeddedTablesTest, CustomersCarryTheirOrdersTwoLevelsDeepAndARejectedCustomerTakesItsOrdersWithIt) {
    // Every 250th customer's notes are no JSON: that customer is rejected,
    // and its orders and their lines are counted with it.
    constexpr const char* kOrders =
        "Field=orders\nKind=Array\nTable=orders\nParentColumns=customer_id\nColumns=customer_id\nOrderBy=order_id\n"
        "SelectedColumnNames=order_id|status|total\n";
    // Parent=orders places the lines in the embedded orders, so ParentColumns means the order_id
    // of an embedded order. The customer document has no such column.
    constexpr const char* kOrderLines =
        "Parent=orders\nField=lines\nKind=Array\nTable=order_items\nParentColumns=order_id\nColumns=order_id\n"
        "OrderBy=line_no\n";
    auto result = Run(Session("customers", "customers",
                              "DestFields=customer_id|first_name|last_name|email|city|country|birth_date|vip|"
                              "credit_limit|created_at|notes|external_id\n",
                              {kOrders, kOrderLines}));
    std::string log = Log();
    ASSERT_EQ(result.ExitCode, 2) << "rows were rejected\n" << log;

    std::map<std::int64_t, std::vector<std::string>> orders;
    for (const auto& row : Rows("select customer_id, order_id from dbo.orders order by customer_id, order_id")) {
        orders[std::stoll(row[0])].push_back(row[1]);
    }
    // An order without lines has no group in this query. Looking it up later adds an entry of 0,
    // which is the length its array should have.
    std::map<std::int64_t, std::int64_t> lineCount;
    for (const auto& row : Rows("select order_id, count(*) from dbo.order_items group by order_id")) {
        lineCount[std::stoll(row[0])] = std::stoll(row[1]);
    }
    auto documents = ByKey("customers", "customer_id");
    std::int64_t rejectedOrders = 0;
    std::int64_t rejectedLines = 0;
    std::int64_t customers = 0;
    for (const auto& row : Rows("select customer_id from dbo.customers")) {
        std::int64_t id = std::stoll(row[0]);
        ++customers;
        // Customers whose id is a multiple of 250 are the ones to be rejected. For these the loop
        // adds up the orders and lines that go with them, as the log has to report both numbers.
        if (id % 250 != 0) continue;
        EXPECT_EQ(documents.count(id), 0u) << "customer " << id << " was rejected";
        rejectedOrders += static_cast<std::int64_t>(orders[id].size());
        for (const auto& order : orders[id]) rejectedLines += lineCount[std::stoll(order)];
    }
    // The integer division counts the multiples of 250 when the ids run from 1 without gaps: 600
    // customers would give 600 / 250 = 2, the ids 250 and 500.
    EXPECT_EQ(static_cast<std::int64_t>(documents.size()), customers - customers / 250);
    for (const auto& [id, document] : documents) {
        SCOPED_TRACE("customer " + std::to_string(id));
        TBsonDocument array = document.GetArray("orders");
        std::vector<std::string> keys = array.Keys();
        ASSERT_EQ(keys.size(), orders[id].size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            TBsonDocument order = array.GetDocument(keys[i]);
            EXPECT_EQ(Text(order, "order_id"), orders[id][i]);
            EXPECT_FALSE(order.Has("customer_id"));
            // For the second level the number of lines is compared; their content is compared in
            // CheckOrders.
            EXPECT_EQ(static_cast<std::int64_t>(order.GetArray("lines").Keys().size()),
                      lineCount[std::stoll(orders[id][i])]);
        }
    }
    std::int64_t allOrders = static_cast<std::int64_t>(Rows("select order_id from dbo.orders").size());
    // The counts have to add up: rows read are those embedded, the orphans and those lost with a
    // rejected document. No orphans are expected, so the embedded orders are the whole table less
    // the rejected ones.
    EXPECT_NE(log.find("Embedded DemoShop.dbo.orders into customers.orders: " + std::to_string(allOrders) +
                       " rows read, " + std::to_string(allOrders - rejectedOrders) + " embedded, 0 orphans, " +
                       std::to_string(rejectedOrders) + " in rejected documents"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(std::to_string(rejectedLines) + " in rejected documents"), std::string::npos) << log;
    EXPECT_NE(log.find("Verified: dbo.orders holds " + std::to_string(allOrders) + " rows, each read once"),
              std::string::npos)
        << log;
}

TEST_F(EmbeddedTablesTest, ProductsCarryTheirTagsThroughTheLinkTableAndTheReviewsARelationshipDeclaredByHand) {
    // The link table is joined on both sides: LinkParentColumns match ParentColumns in products,
    // and LinkColumns match Columns in tags. The documents then hold rows of tags, not of
    // product_tags.
    constexpr const char* kTags =
        "Field=tags\nKind=ManyToMany\nTable=tags\nParentColumns=product_id\nColumns=tag_id\n"
        "LinkTable=product_tags\nLinkParentColumns=product_id\nLinkColumns=tag_id\nOrderBy=name\n";
    // reviews.product_id has no foreign key: the session names the columns.
    constexpr const char* kReviews =
        "Field=reviews\nKind=Array\nTable=reviews\nParentColumns=product_id\nColumns=product_id\nOrderBy=review_id\n"
        "SelectedColumnNames=review_id|stars|title\n";
    auto result = Run(Session("products", "products", "DestFields=product_id|sku|name\nSelectedColumnNames=product_id|sku|name\n"
                              "Columns=1|2|3\nMapColumns=1\n",
                              {kTags, kReviews}));
    std::string log = Log();
    ASSERT_EQ(result.ExitCode, 0) << log;

    std::map<std::int64_t, std::vector<std::string>> tags;
    for (const auto& row : Rows("select pt.product_id, t.name from dbo.product_tags pt join dbo.tags t on "
                                "t.tag_id = pt.tag_id order by pt.product_id, t.name")) {
        tags[std::stoll(row[0])].push_back(row[1]);
    }
    std::map<std::int64_t, std::vector<std::string>> reviews;
    for (const auto& row : Rows("select product_id, review_id from dbo.reviews order by product_id, review_id")) {
        // A review without a product belongs to no document and is left out here. The orphan query
        // further down counts it, because its `not exists` is also true for a NULL product_id.
        if (row[0] != "NULL") reviews[std::stoll(row[0])].push_back(row[1]);
    }
    auto documents = ByKey("products", "product_id");
    ASSERT_EQ(documents.size(), Rows("select product_id from dbo.products").size());
    std::int64_t reviewed = 0;
    for (const auto& [id, document] : documents) {
        SCOPED_TRACE("product " + std::to_string(id));
        std::vector<std::string> names;
        TBsonDocument array = document.GetArray("tags");
        for (const auto& key : array.Keys()) names.push_back(Text(array.GetDocument(key), "name"));
        // The names are compared in order, so the query above sorts by the same column as OrderBy
        // in `kTags`. `reviews` is sorted by review_id for the same reason.
        EXPECT_EQ(names, tags[id]);
        std::vector<std::string> ids;
        TBsonDocument own = document.GetArray("reviews");
        for (const auto& key : own.Keys()) ids.push_back(Text(own.GetDocument(key), "review_id"));
        EXPECT_EQ(ids, reviews[id]);
        reviewed += static_cast<std::int64_t>(ids.size());
    }
    // The rows accounted for are those of the link table, since one tag can be embedded in many
    // products.
    std::string links = std::to_string(Rows("select product_id from dbo.product_tags").size());
    EXPECT_NE(log.find("Verified: dbo.product_tags holds " + links + " rows, each read once"), std::string::npos)
        << log;
    // Reviews of products that are not there are orphans, in their file.
    std::int64_t orphans = static_cast<std::int64_t>(
        Rows("select review_id from dbo.reviews r where not exists (select 1 from dbo.products p where "
             "p.product_id = r.product_id)").size());
    // The text searched for stops at the orphan count, so it fits both "1 orphan" and "2 orphans",
    // the two wordings the log uses.
    EXPECT_NE(log.find("Embedded DemoShop.dbo.reviews into products.reviews: " + std::to_string(reviewed + orphans) +
                       " rows read, " + std::to_string(reviewed) + " embedded, " + std::to_string(orphans)),
              std::string::npos)
        << log;
    // The file must be there exactly when there are orphans, so a run without them must not leave
    // an empty one behind.
    EXPECT_EQ(std::filesystem::exists(Folder() + "DemoShop.dbo.reviews_orphans.csv"), orphans > 0);
}

TEST_F(EmbeddedTablesTest, RowsNoParentTakesAreOrphansInTheirFileAndAccountedFor) {
    servers_->RunSql("DemoShop", "create table dbo.o_orders (id int primary key, name nvarchar(20))\n"
                                 "insert into dbo.o_orders values (1, N'one'), (2, N'two')\n"
                                 "create table dbo.o_lines (id int primary key, order_id int, item nvarchar(20))\n"
                                 "insert into dbo.o_lines values (10, 1, N'a'), (11, 1, N'b'), (12, 99, N'lost'), "
                                 "(13, NULL, N'none'), (14, 2, N'c')\n");
    // No Kind is given here, and the checks below expect an array.
    auto result = Run(Session("o_orders", "o_orders", "DestFields=id|name\n",
                              {"Field=lines\nTable=o_lines\nParentColumns=id\nColumns=order_id\nOrderBy=id\n"}));
    std::string log = Log();
    // Orphans alone do not count as errors: the run ends with 0 although the session has
    // ErrorsToAllow=0.
    EXPECT_EQ(result.ExitCode, 0) << log;
    EXPECT_NE(log.find("Embedded DemoShop.dbo.o_lines into o_orders.lines: 5 rows read, 3 embedded, 2 orphans, 0 in "
                       "rejected documents"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Verified: dbo.o_lines holds 5 rows, each read once"), std::string::npos) << log;
    std::string orphans = test::FileText(Folder() + "DemoShop.dbo.o_lines_orphans.csv");
    EXPECT_NE(orphans.find("\"id\",\"order_id\",\"item\"\r\n"), std::string::npos) << orphans;
    EXPECT_NE(orphans.find("\"12\",\"99\",\"lost\"\r\n"), std::string::npos) << orphans;
    EXPECT_NE(orphans.find("\"13\",\"\",\"none\"\r\n"), std::string::npos) << orphans;
    auto documents = ByKey("o_orders", "id");
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[1].GetArray("lines").Keys().size(), 2u);
    EXPECT_EQ(documents[2].GetArray("lines").Keys().size(), 1u);
}

TEST_F(EmbeddedTablesTest, ADocumentPastSixteenMegabytesIsARejectedRowOfItsRootWithItsSizes) {
    std::string script = "create table dbo.b_parents (id int primary key, name nvarchar(20))\n"
                         "insert into dbo.b_parents values (1, N'huge'), (2, N'small')\n"
                         "create table dbo.b_children (id int primary key, parent_id int, body nvarchar(max))\n";
    std::string megabyte(1024 * 1024, 'x');
    // Seventeen bodies of 1048576 characters make 17825792 bytes, past the limit of 16777216,
    // while each row on its own stays well below it. The document becomes too large through
    // embedding alone.
    for (int i = 1; i <= 17; ++i) {
        script += "insert into dbo.b_children values (" + std::to_string(i) + ", 1, N'" + megabyte + "')\n";
    }
    // The second parent stays small, to show that the rejection does not reach beyond the document
    // that is too large.
    script += "insert into dbo.b_children values (100, 2, N'a'), (101, 2, N'b')\n";
    servers_->RunSql("DemoShop", script);
    auto result = Run(Session("b_parents", "b_parents", "DestFields=id|name\n",
                              {"Field=children\nTable=b_children\nParentColumns=id\nColumns=parent_id\nOrderBy=id\n"}));
    std::string log = Log();
    EXPECT_EQ(result.ExitCode, 2) << "a row was rejected\n" << log;
    std::smatch size;
    // The group catches the size the log reports, for the range check below. The parentheses that
    // belong to the message are escaped, or they would form groups too.
    ASSERT_TRUE(std::regex_search(log, size, std::regex("The document would take ([0-9]+) bytes with the rows "
                                                        "embedded in it \\(17 rows of dbo.b_children\\), more than "
                                                        "MongoDB's 16 MB \\(16777216\\)")))
        << log;
    // 17 bodies of 1 MB in UTF-8, and what holds them.
    EXPECT_GT(std::stoll(size[1]), 17 * 1024 * 1024);
    // The upper bound leaves 4096 bytes for the parent's fields and the ids, names and lengths
    // around 17 children, about 240 bytes for each child.
    EXPECT_LT(std::stoll(size[1]), 17 * 1024 * 1024 + 4096);
    // Of the 19 rows read, 17 go with the huge parent and 2 are embedded in the small one.
    EXPECT_NE(log.find("Embedded DemoShop.dbo.b_children into b_parents.children: 19 rows read, 2 embedded, 0 "
                       "orphans, 17 in rejected documents"),
              std::string::npos)
        << log;
    // The rejected row is written with the root table's own columns, without the rows embedded in
    // it. Unlike the orphans file, this one has no line of column names after the UTF-8 byte order
    // mark.
    EXPECT_EQ(test::FileText(Folder() + "DemoShop.dbo.b_parents_bad.csv"), "\xEF\xBB\xBF\"1\",\"huge\"\r\n");
    auto documents = ByKey("b_parents", "id");
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[2].GetArray("children").Keys().size(), 2u);
}

TEST_F(EmbeddedTablesTest, ASessionOfManyTablesEmbedsIntoTheCollectionEachEmbeddingNames) {
    // Session writes one table into one collection, so this file for a set of tables is put
    // together by hand. Collection in the [Embed 1] section says which of the two collections gets
    // the lines.
    std::string path = dirs_.File("shop.ula");
    std::ofstream(path, std::ios::trunc)
        << "[Convert]\nConvertType=TableSetToMongoCollectionSet\nSourceType=TableSet\nDestType=MongoCollectionSet\n"
           "SourceSchema=dbo\nSelectedItems=orders,suppliers\nSourceTable=orders\nLoadType=Replace\n"
           "IncludeAllSourceItems=1\nCollectionMaps=-1;orders;To Be Created|-1;suppliers;To Be Created\n"
           "LoadRowsType=All\nErrorsToAllow=0\n"
           "[Embed 1]\nCollection=orders\n" << kLines;
    auto result = Run(path);
    std::string log = Log();
    ASSERT_EQ(result.ExitCode, 0) << log;
    std::int64_t lines = 0;
    for (const auto& [id, document] : ByKey("orders", "order_id")) {
        lines += static_cast<std::int64_t>(document.GetArray("lines").Keys().size());
    }
    // The lines found in the documents must add up to the whole of order_items, so none was lost
    // or embedded twice.
    EXPECT_EQ(lines, static_cast<std::int64_t>(Rows("select order_id from dbo.order_items").size()));
    // The embedding names orders, so it must leave the documents of the other table in the set as
    // they are.
    for (const auto& document : servers_->Documents(database_, "suppliers")) EXPECT_FALSE(document.Has("lines"));
    EXPECT_NE(log.find("Embedded DemoShop.dbo.order_items into orders.lines: " + std::to_string(lines)),
              std::string::npos)
        << log;
}

TEST_F(EmbeddedTablesTest, AnIncrementalMergeRewritesTheDocumentsWhoseOwnOrEmbeddedRowsChanged) {
    // Both tables have a rowversion column, which SQL Server changes whenever a row is inserted or
    // updated. A run can thus find the rows changed since the mark left by the run before.
    servers_->RunSql("DemoShop", "create table dbo.i_orders (id int primary key, name nvarchar(20), rv rowversion)\n"
                                 "insert into dbo.i_orders (id, name) values (1, N'one'), (2, N'two'), (3, N'three')\n"
                                 "create table dbo.i_lines (id int primary key, order_id int, item nvarchar(20), "
                                 "rv rowversion)\n"
                                 "insert into dbo.i_lines (id, order_id, item) values (10, 1, N'a'), (20, 2, N'b'), "
                                 "(30, 3, N'c')\n");
    std::string convert = "LoadType=Merge\nIncrementalColumn=rv\nColumns=1|2\nSelectedColumnNames=id|name\n"
                          "MapColumns=1\nDestFields=id|name\n";
    std::string lines = "Field=lines\nTable=i_lines\nParentColumns=id\nColumns=order_id\nOrderBy=id\n"
                        "SelectedColumnNames=id|item\n";
    // Without the embedded table's own rowversion its changes would go unseen.
    auto refused = Run(Session("i_orders", "i_orders", convert, {lines}));
    // The refused run loads nothing, so the run called `first` below still starts without a mark
    // and reads all three orders.
    EXPECT_EQ(refused.ExitCode, 1) << Log();
    EXPECT_NE(Log().find("The embedded table dbo.i_lines names no IncrementalColumn"), std::string::npos) << Log();

    // This replaces the refused session's file and differs from it in the IncrementalColumn of the
    // embedded table.
    std::string session = Session("i_orders", "i_orders", convert, {lines + "IncrementalColumn=rv\n"});
    // Reads the collection again at each call, so the result shows the state after the latest run.
    auto items = [&](std::int64_t id) {
        std::vector<std::string> names;
        TBsonDocument array = ByKey("i_orders", "id")[id].GetArray("lines");
        for (const auto& key : array.Keys()) names.push_back(Text(array.GetDocument(key), "item"));
        return names;
    };
    auto first = Run(session);
    EXPECT_EQ(first.ExitCode, 0) << Log();
    EXPECT_NE(Log().find("Verified: 3 rows read"), std::string::npos) << Log();

    servers_->RunSql("DemoShop", "update dbo.i_lines set item = N'b2' where id = 20\n"
                                 "insert into dbo.i_lines (id, order_id, item) values (31, 3, N'd')\n");
    auto second = Run(session);
    std::string log = Log();
    EXPECT_EQ(second.ExitCode, 0) << log;
    EXPECT_NE(log.find("Reading also the rows of DemoShop.dbo.i_orders whose embedded rows changed since the mark"),
              std::string::npos)
        << log;
    // Orders 2 and 3 are read and updated; order 1 has no changed line and is left alone.
    EXPECT_NE(log.find("Verified: 2 rows read, 2 written (0 inserted, 2 updated"), std::string::npos) << log;
    EXPECT_EQ(items(1), (std::vector<std::string>{"a"}));
    EXPECT_EQ(items(2), (std::vector<std::string>{"b2"}));
    // The array is rebuilt from the order's current lines, so the unchanged "c" is still there
    // before the new "d".
    EXPECT_EQ(items(3), (std::vector<std::string>{"c", "d"}));

    auto third = Run(session);
    EXPECT_EQ(third.ExitCode, 0) << Log();
    // Nothing changed after the second run, so its mark must also cover the changes of the
    // embedded table; otherwise orders 2 and 3 would be read again.
    EXPECT_NE(Log().find("Verified: 0 rows read"), std::string::npos) << Log();
}

TEST_F(EmbeddedTablesTest, APreviewShowsTheFirstDocumentsWithTheirEmbeddedRowsAndWritesNothing) {
    auto result = Run(Session("orders", "orders", kOrderFields, {kLines, kLineProduct, kCustomer}), {"preview=2"});
    std::string log = Log();
    EXPECT_EQ(result.ExitCode, 0) << log;
    auto lines = Rows("select line_no from dbo.order_items where order_id = 1 order by line_no");
    ASSERT_FALSE(lines.empty());
    // The searches below start at this position, so what they find comes after the beginning of
    // order 1 in the log and not from text before it.
    std::size_t first = log.find("\"order_id\": NumberLong(1)");
    ASSERT_NE(first, std::string::npos) << log;
    // line_no follows the opening brace directly because order_id, the reference to the parent, is
    // left out of the lines.
    std::size_t array = log.find("\"lines\": [{\"line_no\": ", first);
    EXPECT_NE(array, std::string::npos) << log;
    EXPECT_NE(log.find("\"product\": {\"product_id\": ", first), std::string::npos) << log;
    EXPECT_NE(log.find("\"customer\": {\"firstName\": ", first), std::string::npos) << log;
    // With preview=2 the documents of orders 1 and 2 are shown, so order 3 is the first that must
    // be missing.
    EXPECT_EQ(log.find("\"order_id\": NumberLong(3)"), std::string::npos) << "two documents only\n" << log;
    EXPECT_TRUE(servers_->Documents(database_, "orders").empty());
}

TEST_F(EmbeddedTablesTest, TheRangesOfATableLoadedSideBySideEmbedEachItsOwnRowsAndTheFirstFindsTheOrphans) {
    servers_->RunSql("DemoShop", std::string(test::kDigitsSql) + "create table dbo.p_orders (id int primary key, name nvarchar(20))\n"
                                 "insert into dbo.p_orders select i, N'o' from (select a.i*10+b.i+1 as i from dbo.D a, "
                                 "dbo.D b) x\n"
                                 "create table dbo.p_lines (id int primary key, order_id int, item nvarchar(20))\n"
                                 "insert into dbo.p_lines select i, (i % 100) + 1, N'l' from (select a.i*100+b.i*10+c.i "
                                 "as i from dbo.D a, dbo.D b, dbo.D c) x\n"
                                 "insert into dbo.p_lines values (5000, 777, N'lost')\n");
    auto result = Run(Session("p_orders", "p_orders", "DestFields=id|name\nPartitions=2\n",
                              {"Field=lines\nTable=p_lines\nParentColumns=id\nColumns=order_id\nOrderBy=id\n"}));
    std::string log = Log();
    EXPECT_EQ(result.ExitCode, 0) << log;
    // Without this check the test could pass on a load that was not split at all.
    EXPECT_NE(log.find("Loading range 2 of 2"), std::string::npos) << log;
    std::int64_t embedded = 0;
    for (const auto& [id, document] : ByKey("p_orders", "id")) {
        EXPECT_EQ(document.GetArray("lines").Keys().size(), 10u) << "order " << id;
        embedded += static_cast<std::int64_t>(document.GetArray("lines").Keys().size());
    }
    // 100 orders with 10 lines each; a line embedded by both ranges or by neither would change a
    // count.
    EXPECT_EQ(embedded, 1000);
    std::string orphans = test::FileText(Folder() + "DemoShop.dbo.p_lines_orphans.csv");
    EXPECT_EQ(orphans, "\xEF\xBB\xBF\"id\",\"order_id\",\"item\"\r\n\"5000\",\"777\",\"lost\"\r\n");
}

TEST_F(EmbeddedTablesTest, TextKeysOfMixedCaseAndBeyondAsciiMergeInTheOrderBothStreamsCameIn) {
    // The server's collation would put "a" before "B"; the streams are
    // merged by code point, the order they are read in.
    servers_->RunSql("DemoShop", "create table dbo.t_parents (code nvarchar(10) primary key, n int)\n"
                                 "insert into dbo.t_parents values (N'a', 1), (N'B', 2), (N'c', 3), (N'Ä', 4), "
                                 "(N'ab', 5)\n"
                                 "create table dbo.t_children (id int primary key, code nvarchar(10), v int)\n"
                                 "insert into dbo.t_children values (1, N'a', 10), (2, N'B', 20), (3, N'B', 21), "
                                 "(4, N'c', 30), (5, N'Ä', 40), (6, N'ab', 50), (7, N'zz', 99)\n");
    // By code point the parents come as B, a, ab, c, Ä, and the orphan "zz" falls between c and Ä.
    // A merge that compared keys in another order than the streams arrive in would step past rows
    // that still have a parent.
    auto result = Run(Session("t_parents", "t_parents", "DestFields=code|n\n",
                              {"Field=children\nTable=t_children\nParentColumns=code\nColumns=code\nOrderBy=id\n"}));
    std::string log = Log();
    EXPECT_EQ(result.ExitCode, 0) << log;
    std::map<std::string, std::vector<std::string>> children;
    for (const auto& document : servers_->Documents(database_, "t_parents")) {
        TBsonDocument array = document.GetArray("children");
        for (const auto& key : array.Keys()) children[document.GetString("code")].push_back(Text(array.GetDocument(key), "v"));
    }
    // "\xC3\x84" is Ä in UTF-8, the form in which the documents give their text. The map sorts by
    // key, so the order of the documents does not matter here.
    EXPECT_EQ(children, (std::map<std::string, std::vector<std::string>>{
                            {"a", {"10"}}, {"B", {"20", "21"}}, {"c", {"30"}}, {"\xC3\x84", {"40"}}, {"ab", {"50"}}}));
    EXPECT_NE(log.find("7 rows read, 6 embedded, 1 orphan, 0 in rejected documents"), std::string::npos) << log;
}

TEST_F(EmbeddedTablesTest, TheDemoSessionOfOrderDocumentsRunsAsSaved) {
    std::string session = dirs_.File("order_documents.uld");
    // The saved session is copied into the test's own folder and run from there; the servers and
    // databases come from the parameters that Run adds.
    std::filesystem::copy_file(std::string(STILBROOK_SOURCE_DIR) + "/examples/sessions/order_documents.uld", session,
                               std::filesystem::copy_options::overwrite_existing);
    auto result = Run(session);
    std::string log = Log();
    ASSERT_EQ(result.ExitCode, 0) << log;
    std::map<std::int64_t, std::int64_t> lines;
    for (const auto& row : Rows("select order_id, count(*) from dbo.order_items group by order_id")) {
        lines[std::stoll(row[0])] = std::stoll(row[1]);
    }
    // This session stores the order's id as `_id`, so the documents are looked up by that field.
    auto documents = ByKey("order_documents", "_id");
    ASSERT_EQ(documents.size(), Rows("select order_id from dbo.orders").size());
    for (const auto& [id, document] : documents) {
        TBsonDocument array = document.GetArray("lines");
        ASSERT_EQ(static_cast<std::int64_t>(array.Keys().size()), lines[id]) << "order " << id;
        for (const auto& key : array.Keys()) EXPECT_TRUE(array.GetDocument(key).GetDocument("product").Has("sku"));
        EXPECT_TRUE(document.GetDocument("customer").Has("lastName")) << "order " << id;
    }
}

TEST_F(EmbeddedTablesTest, AnEmbeddingThatCannotBeFailsTheItemBeforeAnyRowIsWritten) {
    // h_lines is made without a primary key for the third case. The tables can stay empty, since
    // the runs are expected to fail before they read a row.
    servers_->RunSql("DemoShop", "create table dbo.h_lines (order_id int, n int)\n"
                                 "create table dbo.h_notes (id int primary key, order_id int)\n");
    // `Embeds` are the sections of one faulty session in order, and `Says` is the message its log
    // must contain.
    struct Case {
        std::vector<std::string> Embeds;
        const char* Says;
    };
    // The cases name a missing table, a missing join column, a parent without a primary key and a
    // missing sort column. The third needs two sections, because the key is asked for only when
    // something is embedded in the lines.
    const std::vector<Case> cases = {
        {{"Field=lines\nTable=no_such_table\nParentColumns=order_id\nColumns=order_id\n"},
         "The embedded table dbo.no_such_table is not there"},
        {{"Field=lines\nTable=order_items\nParentColumns=order_id\nColumns=no_such_column\n"},
         "dbo.order_items has no column no_such_column"},
        {{"Field=lines\nTable=h_lines\nParentColumns=order_id\nColumns=order_id\n",
          "Parent=lines\nField=notes\nTable=h_notes\nParentColumns=order_id\nColumns=order_id\n"},
         "dbo.h_lines has no primary key: the tables embedded in its documents need one"},
        {{"Field=lines\nTable=order_items\nParentColumns=order_id\nColumns=order_id\nOrderBy=no_such_column\n"},
         "dbo.order_items has no column no_such_column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Says);
        auto result = Run(Session("orders", "orders", kOrderFields, c.Embeds));
        std::string log = Log();
        EXPECT_EQ(result.ExitCode, 1) << log;
        EXPECT_NE(log.find(c.Says), std::string::npos) << log;
        EXPECT_NE(log.find("Total Convert Records: 0"), std::string::npos) << log;
        // The cases share one MongoDB database, so documents left by one run would also fail the
        // cases after it.
        EXPECT_TRUE(servers_->Documents(database_, "orders").empty());
    }
}

TEST_F(EmbeddedTablesTest, AnEmbeddedRowThatCannotBeTypedRejectsOnlyTheDocumentsThatHoldIt) {
    // Every 250th customer's notes look like JSON but are none: the orders
    // of those customers are rejected, read from memory or from a stream.
    std::int64_t orders = static_cast<std::int64_t>(Rows("select order_id from dbo.orders").size());
    // Counts orders and not customers, since a customer who cannot be stored takes each of their
    // orders along.
    std::int64_t theirs =
        static_cast<std::int64_t>(Rows("select order_id from dbo.orders where customer_id % 250 = 0").size());
    // With no such orders the checks below would hold without a single rejection.
    ASSERT_GT(theirs, 0);
    for (const char* cache : {"", "0"}) {
        SCOPED_TRACE(std::string("EmbedCacheRows=") + cache);
        std::filesystem::create_directories(dirs_.DataHome() + "/Stilbrook");
        std::ofstream(dirs_.DataHome() + "/Stilbrook/config.ini", std::ios::trunc)
            << (*cache != 0 ? std::string("[Convert]\nEmbedCacheRows=") + cache + "\n" : "");
        // `notes` is selected here because it is the column that cannot be stored for these
        // customers; the same orders load in full in CheckOrders, which leaves it out.
        auto result = Run(Session("orders", "orders", kOrderFields,
                                  {"Field=customer\nKind=Document\nTable=customers\nParentColumns=customer_id\n"
                                   "Columns=customer_id\nSelectedColumnNames=first_name|notes\n"}));
        std::string log = Log();
        EXPECT_EQ(result.ExitCode, 2) << log;
        EXPECT_EQ(static_cast<std::int64_t>(servers_->Documents(database_, "orders").size()), orders - theirs);
        // One customer is embedded in each order, so these counts are numbers of orders, and they
        // must be the same from memory and from a stream.
        EXPECT_NE(log.find(std::to_string(orders - theirs) + " embedded, 0 orphans, " + std::to_string(theirs) +
                           " in rejected documents"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("A row embedded in the document could not be stored: "), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace stilbrook
