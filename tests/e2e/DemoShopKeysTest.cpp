// The demo shop's relationships, as the SQL Server dictionary reads them:
// the tables that a later embedding of related tables starts from.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "E2eServers.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/ForeignKey.h"
#include "sqlserver/MsSqlDBDictionary.h"
#include "sqlserver/UniConnection.h"

namespace stilbrook {
namespace {

using Lines = std::vector<std::string>;

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    // The comma goes in once `text` holds something, so {"a", "b"} gives "a,b" and an empty list
    // gives an empty string.
    for (const auto& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

// "table(columns) -> table(columns)", with the name only where the script gives one.
Lines Described(const std::vector<TForeignKey>& keys) {
    Lines lines;
    for (const auto& k : keys) {
        // `rfind` from position 0 can match at the start alone, so this is a case-sensitive prefix
        // test and "fk_orders_customer" counts as named. SQL Server makes up names beginning with
        // "FK__" for constraints declared without one.
        bool named = k.Name.rfind("FK__", 0) != 0;
        lines.push_back((named ? k.Name + ": " : "") + k.Table + "(" + Joined(k.Columns) + ") -> " + k.ReferencedTable +
                        "(" + Joined(k.ReferencedColumns) + ")");
    }
    return lines;
}

// Rows of the referencing table whose key finds no row in the referenced one.
std::string OrphansSql(const TDBDictionary& dictionary, const TForeignKey& key) {
    const TDBHelper& sql = dictionary.Helper();
    std::string on;
    // Columns pair up by index, so both lists of the key need the same length.
    for (std::size_t i = 0; i < key.Columns.size(); ++i)
        on += std::string(i ? " and " : "") + "c." + sql.QuoteName(key.Columns[i]) + " = p." +
              sql.QuoteName(key.ReferencedColumns[i]);
    // The left join fills `p` with NULLs where no row matches. A match makes the joined columns
    // equal and so not NULL, which is why testing the first referenced column is enough.
    return "select count(*) from " + dictionary.GetQualifiedName(key.Schema, key.Table) + " c left join " +
           dictionary.GetQualifiedName(key.ReferencedSchema, key.ReferencedTable) + " p on " + on + " where c." +
           sql.QuoteName(key.Columns[0]) + " is not null and p." + sql.QuoteName(key.ReferencedColumns[0]) + " is null";
}

class DemoShopKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { servers_ = test::E2eServers::WithDemoShop("demo-keys-secret"); }
    static void TearDownTestSuite() { servers_.reset(); }

    void SetUp() override {
        servers_->Connect(connection_, "DemoShop");
        dictionary_.SetConnection(connection_);
    }

    // Takes the first cell of the first row as text, so callers compare with "0" or "30". The
    // query must give a row whose value is not NULL.
    std::string Count(const std::string& sql) const { return *servers_->QueryRows("DemoShop", sql).at(0).at(0); }

    static inline std::unique_ptr<test::E2eServers> servers_;
    // Members are destroyed in reverse order, so the dictionary goes before the connection it was
    // given.
    TUniConnection connection_;
    TMsSqlDBDictionary dictionary_;
};

// `held` has the keys whose columns are in the table itself, `referencing` those of other tables
// that point to it. Each of the six keys thus stands in two cases, as `itemsOrder` does under
// orders and order_items.
struct TableKeys {
    const char* table;
    Lines held;
    Lines referencing;
};

TEST_F(DemoShopKeysTest, TheShopsTablesAreRelatedAndReviewsAreNot) {
    const std::string ordersCustomer = "fk_orders_customer: orders(customer_id) -> customers(customer_id)";
    const std::string itemsOrder = "fk_order_items_order: order_items(order_id) -> orders(order_id)";
    const std::string itemsProduct = "fk_order_items_product: order_items(product_id) -> products(product_id)";
    const std::string productSupplier = "fk_products_supplier: products(supplier_id) -> suppliers(supplier_id)";
    const std::string tagProduct = "product_tags(product_id) -> products(product_id)";
    const std::string tagTag = "product_tags(tag_id) -> tags(tag_id)";
    // The lists are compared in order: products expects the unnamed key of product_tags before the
    // named one of order_items.
    const TableKeys cases[] = {
        {"customers", {}, {ordersCustomer}},
        {"orders", {ordersCustomer}, {itemsOrder}},
        {"order_items", {itemsOrder, itemsProduct}, {}},
        {"products", {productSupplier}, {tagProduct, itemsProduct}},
        {"suppliers", {}, {productSupplier}},
        {"tags", {}, {tagTag}},
        {"product_tags", {tagProduct, tagTag}, {}},
        // Left without a key on purpose: the relationship a user declares by hand.
        {"reviews", {}, {}},
        {"warehouses", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        auto keys = dictionary_.GetForeignKeys("dbo", c.table);
        EXPECT_EQ(Described(keys.Held), c.held);
        EXPECT_EQ(Described(keys.Referencing), c.referencing);
    }
}

TEST_F(DemoShopKeysTest, EveryKeyValueFindsItsRow) {
    // The server does not enforce the keys, so the data is checked here: orphans get a fixture of their own.
    int keys = 0;
    for (const auto& table : dictionary_.GetTables("dbo")) {
        // Walking `Held` alone meets a key once, at its own table; `Referencing` would bring it up
        // again.
        for (const auto& key : dictionary_.GetForeignKeys("dbo", table).Held) {
            ++keys;
            EXPECT_EQ(Count(OrphansSql(dictionary_, key)), "0") << key.Name;
        }
    }
    // One from orders, two from order_items, one from products and two from product_tags. The
    // total also fails the test when the loops found nothing to check.
    EXPECT_EQ(keys, 6);
}

TEST_F(DemoShopKeysTest, MostProductsHaveASupplierAndSomeTags) {
    EXPECT_EQ(Count("select count(*) from dbo.products where supplier_id is null"), "30");
    EXPECT_EQ(Count("select count(*) from dbo.products p where not exists "
                    "(select 1 from dbo.product_tags t where t.product_id = p.product_id)"),
              "50");
    EXPECT_EQ(Count("select count(*) from dbo.tags"), "12");
    // Untagged products form no group here, so they do not affect the maximum.
    EXPECT_EQ(Count("select max(n) from (select count(*) as n from dbo.product_tags group by product_id) x"), "3");
}

}  // namespace
}  // namespace stilbrook
