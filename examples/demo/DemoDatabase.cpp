#include "DemoDatabase.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace stilbrook::demo {

namespace {

/// A small deterministic generator, so every run builds the same rows.
class Random {
public:
    explicit Random(std::uint64_t seed = 20231213) : state_(seed) {}
    std::uint32_t Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    int Between(int low, int high) { return low + static_cast<int>(Next() % (high - low + 1)); }
    template <class T>
    const T& Pick(const std::vector<T>& items) { return items[Next() % items.size()]; }

private:
    std::uint64_t state_;
};

std::string Quote(const std::string& text) {
    std::string quoted = "N'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

std::string Date(int year, int month, int day) {
    char text[48];
    std::snprintf(text, sizeof text, "'%04d-%02d-%02d'", year, month, day);
    return text;
}

std::string DateTime(Random& random, int year) {
    char text[96];
    std::snprintf(text, sizeof text, "'%04d-%02d-%02d %02d:%02d:%02d.%03d'", year, random.Between(1, 12),
                  random.Between(1, 28), random.Between(0, 23), random.Between(0, 59),
                  random.Between(0, 59), random.Between(0, 999));
    return text;
}

std::string Guid(Random& random) {
    char text[48];
    std::snprintf(text, sizeof text, "'%08X-%04X-%04X-%04X-%04X%08X'", random.Next(),
                  random.Next() & 0xFFFF, (random.Next() & 0x0FFF) | 0x4000,
                  (random.Next() & 0x3FFF) | 0x8000, random.Next() & 0xFFFF, random.Next());
    return text;
}

/// Inserts of `count` rows, a hundred per statement, each row made by `row`.
void Insert(std::string& script, const std::string& table, const std::string& columns, int count,
            const std::function<std::string(int)>& row) {
    for (int first = 1; first <= count; first += 100) {
        script += "insert into " + table + " (" + columns + ") values\n";
        for (int i = first; i < first + 100 && i <= count; ++i) {
            script += (i == first ? "  (" : ", (") + row(i) + ")\n";
        }
        script += "GO\n";
    }
}

const std::vector<std::string> kFirstNames = {"Anna", "Björn", "Chloé", "Dmitri", "Eva", "Farid",
                                              "Grace", "Hiroshi", "Inés", "Jonas", "Kai", "Léa",
                                              "Mateo", "Nora", "Oskar", "Priya", "Quentin", "Rosa"};
const std::vector<std::string> kLastNames = {"Andersson", "Brown", "Černý", "Dubois", "Eriksen",
                                             "Fischer", "García", "Hansen", "Ivanova", "Jones",
                                             "Kowalski", "Lefèvre", "Müller", "Nakamura", "O'Brien"};
const std::vector<std::string> kCities = {"Zürich", "Lyon", "München", "Kraków", "Göteborg",
                                          "Sevilla", "Dublin", "Tōkyō", "São Paulo", "Reykjavík"};
const std::vector<std::string> kCountries = {"CH", "FR", "DE", "PL", "SE", "ES", "IE", "JP", "BR", "IS"};
const std::vector<std::string> kCategories = {"Tools", "Garden", "Kitchen", "Books", "Toys", "Office"};
const std::vector<std::string> kStatuses = {"new", "paid", "shipped", "delivered", "returned"};
const std::vector<std::string> kRegions = {"NORTH", "SOUTH", "EAST", "WEST"};

// reviews.product_id has no foreign key on purpose: it is the relationship a
// user declares by hand.
void Schema(std::string& script) {
    script += "create schema sales\nGO\n";
    script += R"(create table dbo.customers (
  customer_id int identity(1,1) primary key, first_name nvarchar(50) not null,
  last_name nvarchar(50) not null, email varchar(120), city nvarchar(60), country char(2),
  birth_date date, vip bit, credit_limit money, created_at datetime2(3), notes nvarchar(max),
  external_id uniqueidentifier)
GO
create table dbo.products (
  product_id int primary key, sku varchar(20) not null unique, name nvarchar(100) not null,
  category nvarchar(40), price decimal(10,2), weight_kg real, in_stock smallint,
  attributes nvarchar(max), discontinued bit, updated_at datetime, supplier_id int null)
GO
create table dbo.orders (
  order_id int primary key,
  customer_id int not null constraint fk_orders_customer references dbo.customers (customer_id),
  order_date datetime, status varchar(20), total decimal(12,2), shipping float, tracking varchar(40))
GO
create table dbo.order_items (
  order_id int not null, line_no tinyint not null, product_id int not null, quantity int,
  unit_price smallmoney, discount numeric(5,2), constraint pk_order_items primary key (order_id, line_no),
  constraint fk_order_items_order foreign key (order_id) references dbo.orders (order_id),
  constraint fk_order_items_product foreign key (product_id) references dbo.products (product_id))
GO
create table dbo.suppliers (
  supplier_id int primary key, name nvarchar(80), contact nvarchar(80), phone varchar(30),
  rating tinyint, since smalldatetime)
GO
create table dbo.events (
  event_id bigint primary key, happened_at datetimeoffset(3), kind varchar(20),
  payload nvarchar(max), raw_bytes varbinary(64), duration time(3))
GO
create table dbo.reviews (
  review_id int primary key, product_id int, stars tinyint, title nvarchar(100), body ntext,
  reviewed_on date, tags varchar(200))
GO
create table dbo.warehouses (
  warehouse_code char(4) primary key, name nvarchar(60), capacity int, opened date, latitude float,
  longitude float)
GO
create table sales.regions (code char(5) primary key, name nvarchar(50), manager nvarchar(50))
GO
create table dbo.tags (tag_id int primary key, name nvarchar(40) not null)
GO
create table dbo.product_tags (
  product_id int not null references dbo.products, tag_id int not null references dbo.tags,
  primary key (product_id, tag_id))
GO
)";
    for (const char* quarter : {"q1", "q2", "q3"}) {
        script += std::string("create table sales.sales_2023_") + quarter +
                  " (sale_id int primary key, region nchar(5), month_no tinyint, amount money,"
                  " units int, rep nvarchar(50), sold_on date)\nGO\n";
    }
    script += "create view dbo.v_customer_orders as select c.customer_id, c.first_name, c.last_name,"
              " o.order_id, o.order_date, o.total from customers c join orders o on o.customer_id ="
              " c.customer_id\nGO\n";
}

std::string CustomerNotes(Random& random, int id) {
    // Every 250th customer carries a mail-merge template that is not JSON:
    // the writer rejects that row, and the rejected-rows file shows it.
    if (id % 250 == 0) return Quote("{salutation} {first_name}");
    if (id % 7 == 0) return "NULL";
    if (id % 5 == 0) return Quote("{\"newsletter\": true, \"channel\": \"" +
                                  random.Pick<std::string>({"mail", "sms", "app"}) + "\"}");
    return Quote("Kunde seit " + std::to_string(random.Between(2010, 2023)) + " – ☕ regular");
}

void Customers(std::string& script, Random& random) {
    Insert(script, "dbo.customers",
           "first_name, last_name, email, city, country, birth_date, vip, credit_limit, created_at, "
           "notes, external_id",
           1200, [&](int id) {
               const std::string& first = random.Pick(kFirstNames);
               const std::string& last = random.Pick(kLastNames);
               int city = random.Between(0, static_cast<int>(kCities.size()) - 1);
               std::string email = id % 11 == 0 ? "NULL" : Quote("customer" + std::to_string(id) + "@example.org");
               return Quote(first) + ", " + Quote(last) + ", " + email + ", " + Quote(kCities[city]) + ", '" +
                      kCountries[city] + "', " + Date(random.Between(1950, 2004), random.Between(1, 12), random.Between(1, 28)) +
                      ", " + std::to_string(id % 9 == 0) + ", " + std::to_string(random.Between(0, 500000) / 100.0) +
                      ", " + DateTime(random, 2022) + ", " + CustomerNotes(random, id) + ", " + Guid(random);
           });
}

// Most products have one of the 40 suppliers, every tenth none. Taken from
// the id, not from the generator, so the other columns keep their values.
std::string SupplierOf(int product) {
    return product % 10 == 0 ? "NULL" : std::to_string(product * 7 % 40 + 1);
}

void Products(std::string& script, Random& random) {
    Insert(script, "dbo.products",
           "product_id, sku, name, category, price, weight_kg, in_stock, attributes, discontinued, updated_at, "
           "supplier_id",
           300, [&](int id) {
               std::string attributes =
                   id == 137 ? Quote("{color: }")
                             : Quote("{\"color\": \"" + random.Pick<std::string>({"red", "green", "blue"}) +
                                     "\", \"sizes\": [\"S\", \"M\", \"L\"], \"eco\": " +
                                     (id % 2 ? "true" : "false") + "}");
               return std::to_string(id) + ", 'SKU-" + std::to_string(10000 + id) + "', " +
                      Quote(random.Pick(kCategories) + " item #" + std::to_string(id)) + ", " +
                      Quote(random.Pick(kCategories)) + ", " + std::to_string(random.Between(100, 99999) / 100.0) +
                      ", " + std::to_string(random.Between(1, 5000) / 100.0) + ", " +
                      std::to_string(random.Between(0, 500)) + ", " + attributes + ", " +
                      std::to_string(id % 13 == 0) + ", " + DateTime(random, 2023) + ", " + SupplierOf(id);
           });
}

void Orders(std::string& script, Random& random) {
    Insert(script, "dbo.orders", "order_id, customer_id, order_date, status, total, shipping, tracking", 2000,
           [&](int id) {
               std::string tracking = id % 3 == 0 ? "NULL" : "'TRK" + std::to_string(900000 + id) + "'";
               return std::to_string(id) + ", " + std::to_string(random.Between(1, 1200)) + ", " +
                      DateTime(random, 2023) + ", '" + random.Pick(kStatuses) + "', " +
                      std::to_string(random.Between(500, 250000) / 100.0) + ", " +
                      std::to_string(random.Between(0, 2500) / 100.0) + ", " + tracking;
           });
    Insert(script, "dbo.order_items", "order_id, line_no, product_id, quantity, unit_price, discount", 3000,
           [&](int id) {
               return std::to_string((id - 1) / 3 + 1) + ", " + std::to_string((id - 1) % 3 + 1) + ", " +
                      std::to_string(random.Between(1, 300)) + ", " + std::to_string(random.Between(1, 9)) +
                      ", " + std::to_string(random.Between(100, 20000) / 100.0) + ", " +
                      (id % 4 == 0 ? "NULL" : std::to_string(random.Between(0, 30)) + ".00");
           });
}

void Others(std::string& script, Random& random) {
    Insert(script, "dbo.suppliers", "supplier_id, name, contact, phone, rating, since", 40, [&](int id) {
        return std::to_string(id) + ", " + Quote("Supplier " + random.Pick(kLastNames)) + ", " +
               Quote(random.Pick(kFirstNames)) + ", '+41 44 " + std::to_string(1000000 + id) + "', " +
               std::to_string(random.Between(1, 5)) + ", " + DateTime(random, 2015).substr(0, 17) + ":00'";
    });
    Insert(script, "dbo.events", "event_id, happened_at, kind, payload, raw_bytes, duration", 500, [&](int id) {
        char offset[8];
        std::snprintf(offset, sizeof offset, "%+03d:00", random.Between(-5, 9));
        std::string when = DateTime(random, 2023);
        when.insert(when.size() - 1, std::string(" ") + offset);
        return std::to_string(5000000000LL + id) + ", " + when + ", '" +
               random.Pick<std::string>({"login", "logout", "purchase", "search"}) + "', " +
               (id % 10 == 0 ? "NULL" : Quote("[{\"step\": 1}, {\"step\": " + std::to_string(id % 4) + "}]")) +
               ", 0x" + std::to_string(100000 + id) + ", '00:0" + std::to_string(id % 10) + ":1" +
               std::to_string(id % 6) + ".250'";
    });
    Insert(script, "dbo.reviews", "review_id, product_id, stars, title, body, reviewed_on, tags", 600, [&](int id) {
        return std::to_string(id) + ", " + std::to_string(random.Between(1, 300)) + ", " +
               std::to_string(random.Between(1, 5)) + ", " + Quote(random.Pick<std::string>({"Great", "Okay", "Très bien", "Nicht gut", "最高"})) +
               ", " + Quote("Review text number " + std::to_string(id) + "\nwith a second line") + ", " +
               Date(2023, random.Between(1, 12), random.Between(1, 28)) + ", " +
               (id % 6 == 0 ? "NULL" : "'[\"gift\", \"fast-delivery\"]'");
    });
    Insert(script, "dbo.warehouses", "warehouse_code, name, capacity, opened, latitude, longitude", 8, [&](int id) {
        return "'W" + std::to_string(100 + id) + "', " + Quote("Lager " + kCities[static_cast<std::size_t>(id)]) +
               ", " + std::to_string(random.Between(1000, 90000)) + ", " + Date(2000 + id, id, 10) + ", " +
               std::to_string(random.Between(-9000, 9000) / 100.0) + ", " +
               std::to_string(random.Between(-18000, 18000) / 100.0);
    });
}

void Sales(std::string& script, Random& random) {
    Insert(script, "sales.regions", "code, name, manager", 4, [&](int id) {
        return "'" + kRegions[static_cast<std::size_t>(id - 1)] + "', " +
               Quote("Region " + kRegions[static_cast<std::size_t>(id - 1)]) + ", " + Quote(random.Pick(kFirstNames));
    });
    const char* quarters[] = {"q1", "q2", "q3"};
    for (int q = 0; q < 3; ++q) {
        Insert(script, std::string("sales.sales_2023_") + quarters[q],
               "sale_id, region, month_no, amount, units, rep, sold_on", 400, [&](int id) {
                   int month = q * 3 + (id - 1) % 3 + 1;
                   return std::to_string(q * 1000 + id) + ", " + Quote(random.Pick(kRegions)) + ", " +
                          std::to_string(month) + ", " + std::to_string(random.Between(1000, 900000) / 100.0) +
                          ", " + std::to_string(random.Between(1, 60)) + ", " + Quote(random.Pick(kFirstNames)) +
                          ", " + Date(2023, month, random.Between(1, 28));
               });
    }
}

const std::vector<std::string> kTags = {"eco", "bestseller", "new", "gift", "sale", "handmade",
                                       "imported", "fragile", "bulky", "kids", "outdoor", "premium"};

// One to three tags per product, every sixth product none. A generator of its
// own leaves the rows made before as they were.
void Tags(std::string& script) {
    Insert(script, "dbo.tags", "tag_id, name", static_cast<int>(kTags.size()),
           [&](int id) { return std::to_string(id) + ", " + Quote(kTags[static_cast<std::size_t>(id - 1)]); });
    Random random(20240611);
    std::vector<std::string> links;
    for (int product = 1; product <= 300; ++product) {
        if (product % 6 == 0) continue;
        int first = random.Between(0, static_cast<int>(kTags.size()) - 1), count = random.Between(1, 3);
        // Steps of 5 through 12 tags never meet the same tag twice in three steps.
        for (int k = 0; k < count; ++k)
            links.push_back(std::to_string(product) + ", " + std::to_string((first + 5 * k) % kTags.size() + 1));
    }
    Insert(script, "dbo.product_tags", "product_id, tag_id", static_cast<int>(links.size()),
           [&](int i) { return links[static_cast<std::size_t>(i - 1)]; });
}

// The suppliers are filled after the products, so their key comes last, as a
// server that checks rows wants it.
void LateKeys(std::string& script) {
    script += "alter table dbo.products add constraint fk_products_supplier foreign key (supplier_id) "
              "references dbo.suppliers (supplier_id)\nGO\n";
}

}  // namespace

std::string DemoDatabaseScript() {
    Random random;
    std::string script;
    Schema(script);
    Customers(script, random);
    Products(script, random);
    Orders(script, random);
    Others(script, random);
    Sales(script, random);
    Tags(script);
    LateKeys(script);
    return script;
}

}  // namespace stilbrook::demo
