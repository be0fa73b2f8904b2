// Foreign keys declared with SQL Server DDL, as the catalog views show them
// to a SQL Server client: sys.foreign_keys and sys.foreign_key_columns
// joined with the other sys views, and the INFORMATION_SCHEMA views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OdbcClient.h"
#include "TdsTestServer.h"

namespace stilbrook::tds::testing {
namespace {

using Lines = std::vector<std::string>;

Lines Flat(const OdbcResult& r) {
    Lines out;
    for (const auto& row : r.rows) {
        std::string line;
        for (const auto& v : row) line += (line.empty() ? "" : "|") + v.value_or("NULL");
        out.push_back(line);
    }
    return out;
}

// Every key column: key, referencing schema.table.column -> referenced schema.table.column.
constexpr const char* kKeyColumns =
    "SELECT fk.name, ps.name + '.' + pt.name + '.' + pc.name, rs.name + '.' + rt.name + '.' + rc.name, "
    "fkc.constraint_column_id "
    "FROM sys.foreign_keys fk "
    "JOIN sys.foreign_key_columns fkc ON fkc.constraint_object_id = fk.object_id "
    "JOIN sys.tables pt ON pt.object_id = fk.parent_object_id JOIN sys.schemas ps ON ps.schema_id = pt.schema_id "
    "JOIN sys.columns pc ON pc.object_id = fkc.parent_object_id AND pc.column_id = fkc.parent_column_id "
    "JOIN sys.tables rt ON rt.object_id = fk.referenced_object_id JOIN sys.schemas rs ON rs.schema_id = rt.schema_id "
    "JOIN sys.columns rc ON rc.object_id = fkc.referenced_object_id AND rc.column_id = fkc.referenced_column_id ";

class OdbcForeignKey : public ::testing::Test {
protected:
    void SetUp() override {
        client_ = Connect();
        client_->Run(
            "CREATE SCHEMA crm;\n"
            "CREATE TABLE crm.customers (customer_id int PRIMARY KEY, name nvarchar(50));\n"
            "CREATE TABLE dbo.products (product_id int PRIMARY KEY, sku varchar(20) NOT NULL UNIQUE);\n"
            "CREATE TABLE dbo.orders (order_id int PRIMARY KEY, customer_id int NOT NULL REFERENCES crm.customers);\n"
            "CREATE TABLE dbo.order_items (order_id int NOT NULL, line_no int NOT NULL,\n"
            "  product_sku varchar(20) CONSTRAINT fk_items_sku FOREIGN KEY REFERENCES dbo.products (SKU),\n"
            "  CONSTRAINT pk_order_items PRIMARY KEY (order_id, line_no),\n"
            "  CONSTRAINT fk_items_order FOREIGN KEY (order_id) REFERENCES orders (order_id) ON DELETE CASCADE);\n"
            "CREATE TABLE dbo.shipments (shipment_id int PRIMARY KEY, order_id int, line_no int);\n"
            "ALTER TABLE dbo.shipments ADD CONSTRAINT fk_shipments_line\n"
            "  FOREIGN KEY (line_no, order_id) REFERENCES dbo.order_items (line_no, order_id) ON UPDATE SET NULL;\n"
            "CREATE TABLE dbo.employees (id int PRIMARY KEY, manager_id int REFERENCES employees (id));");
    }

    std::unique_ptr<OdbcClient> Connect() {
        return std::make_unique<OdbcClient>(
            OdbcClient::ConnectionString(server_.Port(), TdsTestServer::kUser, TdsTestServer::kPassword, "Shop"));
    }

    Lines Query(const std::string& sql) { return Flat(client_->Query(sql)); }
    Lines KeyNames() { return Query("SELECT name FROM sys.foreign_keys ORDER BY name"); }
    /// The generated name of the employees table's key to itself, as a string literal.
    std::string EmployeesKey() {
        return "'" + Query("SELECT name FROM sys.foreign_keys WHERE parent_object_id = OBJECT_ID('employees')").at(0) + "'";
    }

    TdsTestServer server_;
    std::unique_ptr<OdbcClient> client_;
};

TEST_F(OdbcForeignKey, KeyColumnsJoinToTheirTablesAndColumnsInConstraintOrder) {
    Lines rows = Query(std::string(kKeyColumns) + "WHERE fk.is_system_named = 0 ORDER BY fk.name, 4");
    EXPECT_EQ(rows, (Lines{
                        "fk_items_order|dbo.order_items.order_id|dbo.orders.order_id|1",
                        "fk_items_sku|dbo.order_items.product_sku|dbo.products.sku|1",
                        // A composite key keeps the order it was declared in, not the key's own.
                        "fk_shipments_line|dbo.shipments.line_no|dbo.order_items.line_no|1",
                        "fk_shipments_line|dbo.shipments.order_id|dbo.order_items.order_id|2",
                    }));
}

TEST_F(OdbcForeignKey, AnUnnamedKeyIsNamedAsSqlServerNamesItAndReferencesThePrimaryKey) {
    Lines rows = Query(std::string(kKeyColumns) + "WHERE fk.is_system_named = 1 ORDER BY 2");
    ASSERT_EQ(rows.size(), 2u);
    // A schema other than dbo is its own file: the reference crosses files.
    EXPECT_EQ(rows[1].substr(rows[1].find('|')), "|dbo.orders.customer_id|crm.customers.customer_id|1");
    EXPECT_EQ(rows[0].substr(rows[0].find('|')), "|dbo.employees.manager_id|dbo.employees.id|1");
    for (const auto& [row, prefix] : {std::pair{rows[0], "FK__employee__manager__"}, {rows[1], "FK__orders__custome__"}}) {
        std::string name = row.substr(0, row.find('|'));
        EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
        std::string hex = name.substr(std::string(prefix).size());
        EXPECT_EQ(hex.size(), 8u) << name;
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << name;
    }
}

TEST_F(OdbcForeignKey, SysForeignKeysDescribesEachKey) {
    EXPECT_EQ(Query("SELECT fk.name, OBJECT_NAME(fk.parent_object_id), OBJECT_NAME(fk.referenced_object_id), "
                    "SCHEMA_NAME(fk.schema_id), fk.type, fk.type_desc, fk.is_disabled, fk.key_index_id, "
                    "fk.delete_referential_action, fk.delete_referential_action_desc, fk.update_referential_action, "
                    "fk.update_referential_action_desc, OBJECT_NAME(fk.object_id) "
                    "FROM sys.foreign_keys fk WHERE fk.is_system_named = 0 ORDER BY fk.name"),
              (Lines{
                  "fk_items_order|order_items|orders|dbo|F |FOREIGN_KEY_CONSTRAINT|0|1|1|CASCADE|0|NO_ACTION|fk_items_order",
                  // The unique constraint on sku is the products table's second index.
                  "fk_items_sku|order_items|products|dbo|F |FOREIGN_KEY_CONSTRAINT|0|2|0|NO_ACTION|0|NO_ACTION|fk_items_sku",
                  "fk_shipments_line|shipments|order_items|dbo|F |FOREIGN_KEY_CONSTRAINT|0|1|0|NO_ACTION|2|SET_NULL|"
                  "fk_shipments_line",
              }));
    // Keys are objects of their table's schema, as in SQL Server.
    EXPECT_EQ(Query("SELECT o.name, o.type, OBJECT_NAME(o.parent_object_id) FROM sys.objects o "
                    "WHERE o.type = 'F' AND o.parent_object_id = OBJECT_ID('dbo.order_items') ORDER BY o.name"),
              (Lines{"fk_items_order|F |order_items", "fk_items_sku|F |order_items"}));
    EXPECT_EQ(Query("SELECT COL_NAME(fkc.parent_object_id, fkc.parent_column_id), "
                    "COL_NAME(fkc.referenced_object_id, fkc.referenced_column_id) FROM sys.foreign_key_columns fkc "
                    "WHERE fkc.constraint_object_id = (SELECT object_id FROM sys.foreign_keys WHERE name = "
                    "'fk_shipments_line') ORDER BY fkc.constraint_column_id"),
              (Lines{"line_no|line_no", "order_id|order_id"}));
}

TEST_F(OdbcForeignKey, InformationSchemaNamesTheKeyAndTheUniqueConstraintItReferences) {
    EXPECT_EQ(Query("SELECT rc.CONSTRAINT_SCHEMA, rc.CONSTRAINT_NAME, rc.UNIQUE_CONSTRAINT_SCHEMA, kc.type, "
                    "OBJECT_NAME(kc.parent_object_id), rc.MATCH_OPTION, rc.UPDATE_RULE, rc.DELETE_RULE "
                    "FROM INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS rc "
                    "LEFT JOIN sys.key_constraints kc ON kc.name = rc.UNIQUE_CONSTRAINT_NAME "
                    "WHERE rc.CONSTRAINT_NAME <> " + EmployeesKey() + " ORDER BY rc.CONSTRAINT_NAME"),
              (Lines{
                  "dbo|" + Query("SELECT name FROM sys.foreign_keys WHERE OBJECT_NAME(parent_object_id) = 'orders'").at(0) +
                      "|crm|PK|customers|SIMPLE|NO ACTION|NO ACTION",
                  "dbo|fk_items_order|dbo|PK|orders|SIMPLE|NO ACTION|CASCADE",
                  "dbo|fk_items_sku|dbo|UQ|products|SIMPLE|NO ACTION|NO ACTION",
                  "dbo|fk_shipments_line|dbo|PK|order_items|SIMPLE|SET NULL|NO ACTION",
              }));
    EXPECT_EQ(Query("SELECT tc.CONSTRAINT_NAME, tc.TABLE_SCHEMA, tc.TABLE_NAME, k.COLUMN_NAME, k.ORDINAL_POSITION "
                    "FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS tc JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE k "
                    "ON k.CONSTRAINT_NAME = tc.CONSTRAINT_NAME "
                    "WHERE tc.CONSTRAINT_TYPE = 'FOREIGN KEY' AND tc.TABLE_NAME = 'shipments' ORDER BY k.ORDINAL_POSITION"),
              (Lines{"fk_shipments_line|dbo|shipments|line_no|1", "fk_shipments_line|dbo|shipments|order_id|2"}));
}

struct RefusedKey {
    const char* sql;
    long number;
    const char* message;
};

TEST_F(OdbcForeignKey, KeysAreCheckedAsSqlServerChecksThemAndARefusedOneLeavesNothing) {
    const RefusedKey cases[] = {
        {"CREATE TABLE dbo.a (x int REFERENCES dbo.nope)", 1767, "references invalid table 'nope'."},
        {"CREATE TABLE dbo.a (x int REFERENCES nosuchschema.t (x))", 1767, "references invalid table 't'."},
        {"CREATE TABLE dbo.a (x int REFERENCES dbo.products (nope))", 1770,
         "references invalid column 'nope' in referenced table 'products'."},
        {"CREATE TABLE dbo.a (x int, CONSTRAINT fk_a FOREIGN KEY (y) REFERENCES dbo.products)", 1769,
         "Foreign key 'fk_a' references invalid column 'y' in referencing table 'a'."},
        {"CREATE TABLE dbo.a (x int REFERENCES dbo.shipments (order_id))", 1776,
         "There are no primary or candidate keys in the referenced table 'shipments'"},
        {"CREATE TABLE dbo.a (x int, y int, FOREIGN KEY (x, y) REFERENCES dbo.products)", 8139,
         "Number of referencing columns in foreign key differs from the number of referenced columns, table 'a'."},
        {"CREATE TABLE dbo.heap (x int); CREATE TABLE dbo.a (x int CONSTRAINT fk_heap REFERENCES dbo.heap)", 1773,
         "Foreign key 'fk_heap' has implicit reference to object 'heap' which does not have a primary key"},
        {"ALTER TABLE dbo.shipments ADD CONSTRAINT fk_items_order FOREIGN KEY (order_id) REFERENCES dbo.orders", 2714,
         "There is already an object named 'fk_items_order' in the database."},
        {"ALTER TABLE dbo.shipments ADD CONSTRAINT orders FOREIGN KEY (order_id) REFERENCES dbo.orders", 2714,
         "There is already an object named 'orders' in the database."},
        {"DROP TABLE dbo.orders", 3726,
         "Could not drop object 'dbo.orders' because it is referenced by a FOREIGN KEY constraint."},
        {"DROP TABLE crm.customers", 3726, "because it is referenced by a FOREIGN KEY constraint."},
    };
    const Lines before = KeyNames();
    ASSERT_EQ(before.size(), 5u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            client_->Run(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const OdbcError& e) {
            EXPECT_EQ(e.Native(), c.number) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(Query("SELECT COUNT(*) FROM sys.tables WHERE name = 'a'"), (Lines{"0"}));
        EXPECT_EQ(KeyNames(), before);
    }
    EXPECT_EQ(Query("SELECT COUNT(*) FROM sys.tables WHERE name IN ('orders', 'customers')"), (Lines{"2"}));
}

TEST_F(OdbcForeignKey, DroppingATableDropsTheKeysItHolds) {
    // Only the key of shipments references order_items; a key to itself does not hold a table.
    client_->Run("DROP TABLE dbo.shipments; DROP TABLE dbo.order_items; DROP TABLE dbo.employees");
    Lines names = KeyNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("FK__orders__", 0), 0u) << names[0];
    EXPECT_EQ(Query("SELECT COUNT(*) FROM sys.foreign_key_columns"), (Lines{"1"}));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE k JOIN "
                    "INFORMATION_SCHEMA.TABLE_CONSTRAINTS tc ON tc.CONSTRAINT_NAME = k.CONSTRAINT_NAME "
                    "WHERE tc.CONSTRAINT_TYPE = 'FOREIGN KEY'"),
              (Lines{"1"}));
    // A table of the same name starts without them.
    client_->Run("CREATE TABLE dbo.shipments (shipment_id int PRIMARY KEY, order_id int, line_no int)");
    EXPECT_EQ(KeyNames().size(), 1u);
    client_->Run("DROP TABLE dbo.orders; DROP TABLE crm.customers");
    EXPECT_TRUE(KeyNames().empty());
}

TEST_F(OdbcForeignKey, KeysAddedAndDroppedInAnotherSessionAreSeen) {
    const std::string held = "SELECT name FROM sys.foreign_keys WHERE OBJECT_NAME(parent_object_id) = 'products' ORDER BY name";
    EXPECT_TRUE(Query(held).empty());
    auto other = Connect();
    other->Run("ALTER TABLE products ADD supplier_id int NULL; CREATE TABLE crm.suppliers (id int PRIMARY KEY)");
    other->Run("ALTER TABLE dbo.products WITH CHECK ADD CONSTRAINT fk_products_supplier FOREIGN KEY (supplier_id) "
               "REFERENCES crm.suppliers (id), CONSTRAINT fk_products_self FOREIGN KEY (product_id) "
               "REFERENCES dbo.products");
    EXPECT_EQ(Query(held), (Lines{"fk_products_self", "fk_products_supplier"}));
    other->Run("ALTER TABLE dbo.products DROP CONSTRAINT fk_products_supplier");
    EXPECT_EQ(Query(held), (Lines{"fk_products_self"}));
    other->Run("ALTER TABLE dbo.products ADD maker_id int CONSTRAINT fk_products_maker REFERENCES crm.suppliers");
    EXPECT_EQ(Query(std::string(kKeyColumns) + "WHERE fk.name = 'fk_products_maker'"),
              (Lines{"fk_products_maker|dbo.products.maker_id|crm.suppliers.id|1"}));
}

TEST_F(OdbcForeignKey, RowsAreNotCheckedAgainstTheKeys) {
    // Keys are recorded for the catalog only: an order of no customer is stored.
    client_->Run("INSERT INTO dbo.orders (order_id, customer_id) VALUES (1, 999)");
    EXPECT_EQ(Query("SELECT o.order_id FROM dbo.orders o LEFT JOIN crm.customers c ON c.customer_id = o.customer_id "
                    "WHERE c.customer_id IS NULL"),
              (Lines{"1"}));
}

TEST_F(OdbcForeignKey, TheTablesThemselvesAreUnchanged) {
    EXPECT_EQ(Query("SELECT COLUMN_NAME, IS_NULLABLE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'order_items' "
                    "ORDER BY ORDINAL_POSITION"),
              (Lines{"order_id|NO", "line_no|NO", "product_sku|YES"}));
    EXPECT_EQ(Query("SELECT name, is_primary_key FROM sys.indexes WHERE object_id = OBJECT_ID('dbo.order_items')"),
              (Lines{"pk_order_items|1"}));
    // A #temp table keeps no foreign key, as in SQL Server.
    client_->Run("CREATE TABLE #t (x int REFERENCES dbo.orders); INSERT INTO #t VALUES (5)");
    EXPECT_EQ(KeyNames().size(), 5u);
}

}  // namespace
}  // namespace stilbrook::tds::testing
