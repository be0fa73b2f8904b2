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

    void SetUp() override { database_ = test::TestDatabaseName("embed_"); }

    /// A table-to-collection session of dbo.`table` into `collection`, then
    /// the "Embed N" sections.
    std::string Session(const std::string& table, const std::string& collection, const std::string& convert,
                        const std::vector<std::string>& embeds) {
        std::string path = dirs_.File(collection + ".uld");
        std::ofstream file(path, std::ios::trunc);
        file << "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
                "SourceSchema=dbo\nSourceTable=" << table << "\nCollection=" << collection
             << "\nLoadType=Replace\nLoadRowsType=All\nErrorsToAllow=0\n" << convert;
        for (std::size_t i = 0; i < embeds.size(); ++i) file << "[Embed " << i + 1 << "]\n" << embeds[i];
        return path;
    }

    test::ProcessResult Run(const std::string& session) {
        std::vector<std::string> arguments{"session=" + session, "logfile=" + dirs_.File("run.log")};
        for (const auto& param : servers_->LogonParams("DemoShop", database_)) arguments.push_back(param);
        return test::RunProcess(STILBROOK_BINARY, arguments, dirs_.Environment());
    }

    std::string Log() const { return test::FileText(dirs_.File("run.log")); }
    std::string Folder() const { return dirs_.Home() + "/Documents/Stilbrook/"; }

    /// Rows of `sql`, each column's text ("NULL" for none).
    std::vector<std::vector<std::string>> Rows(const std::string& sql) const {
        std::vector<std::vector<std::string>> rows;
        for (const auto& row : servers_->QueryRows("DemoShop", sql)) {
            std::vector<std::string> values;
            for (const auto& value : row) values.push_back(value ? *value : "NULL");
            rows.push_back(values);
        }
        return rows;
    }

    /// The documents of `collection` by the integer field `key`.
    std::map<std::int64_t, TBsonDocument> ByKey(const std::string& collection, const std::string& key) const {
        std::map<std::int64_t, TBsonDocument> documents;
        for (auto& document : servers_->Documents(database_, collection)) {
            std::int64_t id = document.GetInt64(key);
            EXPECT_TRUE(documents.emplace(id, std::move(document)).second) << "two documents of " << id;
        }
        return documents;
    }

    static std::string Text(const TBsonDocument& document, const std::string& field) {
        switch (document.TypeOf(field)) {
            case TBsonType::Utf8: return document.GetString(field);
            case TBsonType::Int32:
            case TBsonType::Int64: return std::to_string(document.GetInt64(field));
            default: return document.Has(field) ? "?" : "NULL";
        }
    }

    static inline std::unique_ptr<test::E2eServers> servers_;
    test::IsolatedUserDirs dirs_;
    std::string database_;
};

constexpr const char* kOrderFields = "DestFields=order_id|customer_id|order_date|status|total|shipping|tracking\n";
constexpr const char* kLines =
    "Field=lines\nKind=Array\nSchema=dbo\nTable=order_items\nParentColumns=order_id\nColumns=order_id\n"
    "OrderBy=line_no\nForeignKey=fk_order_items_order\n";
constexpr const char* kLineProduct =
    "Parent=lines\nField=product\nKind=Document\nTable=products\nParentColumns=product_id\nColumns=product_id\n"
    "SelectedColumnNames=product_id|sku|name\n";
constexpr const char* kCustomer =
    "Field=customer\nKind=Document\nTable=customers\nParentColumns=customer_id\nColumns=customer_id\n"
    "SelectedColumnNames=first_name|last_name|city\nDestFields=firstName|lastName|city\n";

TEST_F(EmbeddedTablesTest, OrdersCarryTheirLinesEachWithItsProductAndTheirCustomer) {
    auto result = Run(Session("orders", "orders", kOrderFields, {kLines, kLineProduct, kCustomer}));
    std::string log = Log();
    ASSERT_EQ(result.ExitCode, 0) << log;

    // What the joins give, order by order.
    std::map<std::int64_t, std::vector<std::vector<std::string>>> lines;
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
    ASSERT_EQ(documents.size(), Rows("select order_id from dbo.orders").size());
    std::int64_t embedded = 0;
    for (const auto& [id, document] : documents) {
        SCOPED_TRACE("order " + std::to_string(id));
        TBsonDocument array = document.GetArray("lines");
        std::vector<std::string> keys = array.Keys();
        ASSERT_EQ(keys.size(), lines[id].size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            TBsonDocument line = array.GetDocument(keys[i]);
            EXPECT_FALSE(line.Has("order_id")) << "the array's reference to its parent is left out";
            EXPECT_FALSE(line.Has("product_id")) << "the product document stands for it";
            TBsonDocument product = line.GetDocument("product");
            EXPECT_EQ((std::vector<std::string>{Text(line, "line_no"), Text(line, "quantity"),
                                                Text(product, "product_id"), Text(product, "sku"),
                                                Text(product, "name")}),
                      lines[id][i]);
        }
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
    EXPECT_NE(log.find("Embedded DemoShop.dbo.products into orders.lines.product: " + rows + " rows read, " + rows +
                       " embedded"),
              std::string::npos)
        << log;
}


TEST_F(EmbeddedTablesTest, CustomersCarryTheirOrdersTwoLevelsDeepAndARejectedCustomerTakesItsOrdersWithIt) {
    // Every 250th customer's notes are no JSON: that customer is rejected,
    // and its orders and their lines are counted with it.
    constexpr const char* kOrders =
        "Field=orders\nKind=Array\nTable=orders\nParentColumns=customer_id\nColumns=customer_id\nOrderBy=order_id\n"
        "SelectedColumnNames=order_id|status|total\n";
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
        if (id % 250 != 0) continue;
        EXPECT_EQ(documents.count(id), 0u) << "customer " << id << " was rejected";
        rejectedOrders += static_cast<std::int64_t>(orders[id].size());
        for (const auto& order : orders[id]) rejectedLines += lineCount[std::stoll(order)];
    }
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
            EXPECT_EQ(static_cast<std::int64_t>(order.GetArray("lines").Keys().size()),
                      lineCount[std::stoll(orders[id][i])]);
        }
    }
    std::int64_t allOrders = static_cast<std::int64_t>(Rows("select order_id from dbo.orders").size());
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
        EXPECT_EQ(names, tags[id]);
        std::vector<std::string> ids;
        TBsonDocument own = document.GetArray("reviews");
        for (const auto& key : own.Keys()) ids.push_back(Text(own.GetDocument(key), "review_id"));
        EXPECT_EQ(ids, reviews[id]);
        reviewed += static_cast<std::int64_t>(ids.size());
    }
    std::string links = std::to_string(Rows("select product_id from dbo.product_tags").size());
    EXPECT_NE(log.find("Verified: dbo.product_tags holds " + links + " rows, each read once"), std::string::npos)
        << log;
    // Reviews of products that are not there are orphans, in their file.
    std::int64_t orphans = static_cast<std::int64_t>(
        Rows("select review_id from dbo.reviews r where not exists (select 1 from dbo.products p where "
             "p.product_id = r.product_id)").size());
    EXPECT_NE(log.find("Embedded DemoShop.dbo.reviews into products.reviews: " + std::to_string(reviewed + orphans) +
                       " rows read, " + std::to_string(reviewed) + " embedded, " + std::to_string(orphans)),
              std::string::npos)
        << log;
    EXPECT_EQ(std::filesystem::exists(Folder() + "DemoShop.dbo.reviews_orphans.csv"), orphans > 0);
}

TEST_F(EmbeddedTablesTest, RowsNoParentTakesAreOrphansInTheirFileAndAccountedFor) {
    servers_->RunSql("DemoShop", "create table dbo.o_orders (id int primary key, name nvarchar(20))\n"
                                 "insert into dbo.o_orders values (1, N'one'), (2, N'two')\n"
                                 "create table dbo.o_lines (id int primary key, order_id int, item nvarchar(20))\n"
                                 "insert into dbo.o_lines values (10, 1, N'a'), (11, 1, N'b'), (12, 99, N'lost'), "
                                 "(13, NULL, N'none'), (14, 2, N'c')\n");
    auto result = Run(Session("o_orders", "o_orders", "DestFields=id|name\n",
                              {"Field=lines\nTable=o_lines\nParentColumns=id\nColumns=order_id\nOrderBy=id\n"}));
    std::string log = Log();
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
    for (int i = 1; i <= 17; ++i) {
        script += "insert into dbo.b_children values (" + std::to_string(i) + ", 1, N'" + megabyte + "')\n";
    }
    script += "insert into dbo.b_children values (100, 2, N'a'), (101, 2, N'b')\n";
    servers_->RunSql("DemoShop", script);
    auto result = Run(Session("b_parents", "b_parents", "DestFields=id|name\n",
                              {"Field=children\nTable=b_children\nParentColumns=id\nColumns=parent_id\nOrderBy=id\n"}));
    std::string log = Log();
    EXPECT_EQ(result.ExitCode, 2) << "a row was rejected\n" << log;
    std::smatch size;
    ASSERT_TRUE(std::regex_search(log, size, std::regex("The document would take ([0-9]+) bytes with the rows "
                                                        "embedded in it \\(17 rows of dbo.b_children\\), more than "
                                                        "MongoDB's 16 MB \\(16777216\\)")))
        << log;
    // 17 bodies of 1 MB in UTF-8, and what holds them.
    EXPECT_GT(std::stoll(size[1]), 17 * 1024 * 1024);
    EXPECT_LT(std::stoll(size[1]), 17 * 1024 * 1024 + 4096);
    EXPECT_NE(log.find("Embedded DemoShop.dbo.b_children into b_parents.children: 19 rows read, 2 embedded, 0 "
                       "orphans, 17 in rejected documents"),
              std::string::npos)
        << log;
    EXPECT_EQ(test::FileText(Folder() + "DemoShop.dbo.b_parents_bad.csv"), "\xEF\xBB\xBF\"1\",\"huge\"\r\n");
    auto documents = ByKey("b_parents", "id");
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[2].GetArray("children").Keys().size(), 2u);
}

}  // namespace
}  // namespace stilbrook
