#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TdsServerFixture.h"
#include "sqlserver/ForeignKey.h"
#include "sqlserver/MsSqlDBDictionary.h"

namespace stilbrook {
namespace {

using Lines = std::vector<std::string>;

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

// "name: schema.table(columns) -> schema.table(columns)"
Lines Described(const std::vector<TForeignKey>& keys) {
    Lines lines;
    for (const auto& k : keys)
        lines.push_back(k.Name + ": " + k.Schema + "." + k.Table + "(" + Joined(k.Columns) + ") -> " +
                        k.ReferencedSchema + "." + k.ReferencedTable + "(" + Joined(k.ReferencedColumns) + ")");
    return lines;
}

class MsSqlForeignKeysTest : public test::TdsServerFixture {
protected:
    void SetUp() override {
        Run("create schema crm\nGO\n"
            "create table crm.customers (customer_id int primary key, name nvarchar(50))\n"
            "create table dbo.products (product_id int primary key, sku varchar(20) not null unique)\n"
            "create table dbo.orders (order_id int primary key,\n"
            "  customer_id int not null constraint fk_orders_customer references crm.customers)\n"
            "create table dbo.[order items] (order_id int not null, line_no int not null, product_id int not null,\n"
            "  constraint pk_items primary key (order_id, line_no),\n"
            "  constraint fk_items_order foreign key (order_id) references dbo.orders,\n"
            "  constraint fk_items_product foreign key (product_id) references dbo.products (product_id))\n"
            "create table dbo.shipments (shipment_id int primary key, order_id int, line_no int)\n"
            "alter table dbo.shipments add constraint fk_shipments_line\n"
            "  foreign key (line_no, order_id) references dbo.[order items] (line_no, order_id)\n"
            "create table dbo.[O'Brien's notes] (note_id int primary key,\n"
            "  customer_id int constraint [fk_notes_O'Brien] references crm.customers (customer_id))\n"
            "create table dbo.employees (id int primary key, manager_id int constraint fk_manager references dbo.employees)\n"
            "create table dbo.plain (a int)\n");
        dictionary_.SetConnection(Db());
    }

    TMsSqlDBDictionary dictionary_;
};

struct TableKeysCase {
    const char* schema;
    const char* table;
    Lines held;
    Lines referencing;
};

TEST_F(MsSqlForeignKeysTest, EachTableHasTheKeysItHoldsAndTheKeysThatReferenceIt) {
    const Lines itemsOrder = {"fk_items_order: dbo.order items(order_id) -> dbo.orders(order_id)"};
    const Lines ordersCustomer = {"fk_orders_customer: dbo.orders(customer_id) -> crm.customers(customer_id)"};
    const Lines shipmentsLine = {
        "fk_shipments_line: dbo.shipments(line_no,order_id) -> dbo.order items(line_no,order_id)"};
    const Lines notes = {"fk_notes_O'Brien: dbo.O'Brien's notes(customer_id) -> crm.customers(customer_id)"};
    const TableKeysCase cases[] = {
        // Two keys of its own, and a composite key of another table to it.
        {"dbo", "order items",
         {itemsOrder[0], "fk_items_product: dbo.order items(product_id) -> dbo.products(product_id)"},
         shipmentsLine},
        // A composite key keeps its own column order, not that of the key it references.
        {"dbo", "shipments", shipmentsLine, {}},
        // Referenced across schemas, by two tables.
        {"crm", "customers", {}, {notes[0], ordersCustomer[0]}},
        {"dbo", "orders", ordersCustomer, itemsOrder},
        {"dbo", "O'Brien's notes", notes, {}},
        // A key of a table to itself is on both sides.
        {"dbo", "employees", {"fk_manager: dbo.employees(manager_id) -> dbo.employees(id)"},
         {"fk_manager: dbo.employees(manager_id) -> dbo.employees(id)"}},
        {"dbo", "plain", {}, {}},
        {"dbo", "no such table", {}, {}},
        // A quote in a name stays inside its literal.
        {"dbo", "x' or '1'='1", {}, {}},
        {"x' or '1'='1", "orders", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.schema) + "." + c.table);
        auto keys = dictionary_.GetForeignKeys(c.schema, c.table);
        EXPECT_EQ(Described(keys.Held), c.held);
        EXPECT_EQ(Described(keys.Referencing), c.referencing);
    }
}

TEST_F(MsSqlForeignKeysTest, AKeyAddedOrDroppedLaterIsReadAtTheNextCall) {
    EXPECT_TRUE(dictionary_.GetForeignKeys("dbo", "plain").Held.empty());
    Run("alter table dbo.plain add constraint fk_plain foreign key (a) references dbo.products\n");
    auto keys = dictionary_.GetForeignKeys("dbo", "plain");
    ASSERT_EQ(keys.Held.size(), 1u);
    EXPECT_EQ(keys.Held[0].Columns, (Lines{"a"}));
    EXPECT_EQ(keys.Held[0].ReferencedColumns, (Lines{"product_id"}));
    EXPECT_EQ(Described(dictionary_.GetForeignKeys("dbo", "products").Referencing),
              (Lines{"fk_items_product: dbo.order items(product_id) -> dbo.products(product_id)",
                     "fk_plain: dbo.plain(a) -> dbo.products(product_id)"}));
    Run("alter table dbo.plain drop constraint fk_plain\n");
    EXPECT_TRUE(dictionary_.GetForeignKeys("dbo", "plain").Held.empty());
}

}  // namespace
}  // namespace stilbrook
