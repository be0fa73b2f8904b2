#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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

}  // namespace
}  // namespace stilbrook
