/*
 * Presents SQLite metadata as SQL Server catalog views: each sys.* and INFORMATION_SCHEMA.* view
 * is an ordinary table in the connection's main database, filled by positional inserts. Refresh
 * drives the work: it creates the tables once, compares a signature of the attached schemas with
 * the last one, and on a change empties and refills everything inside a savepoint. Filling runs
 * from static rows to schemas, then to each table or view with its columns and indexes, and then
 * to foreign keys. Object ids are hashes of qualified names and are stored in no mapping, so the
 * lookup methods find a name by rehashing candidates read live from SQLite, not from the filled
 * tables.
 */
#include "Catalog.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <variant>
#include <vector>

#include "ForeignKeyStore.h"
#include "IndexReflection.h"
#include "SqlError.h"
#include "SqlToken.h"
#include "SqlType.h"

namespace stilbrook::tds {

namespace {

using Value = std::variant<std::nullptr_t, int64_t, std::string>;
using Row = std::vector<Value>;

// Column lists use SQL Server type names so results carry the right TDS types.
const char* const kTables[][2] = {
    {"sys.schemas", "name sysname, schema_id int, principal_id int, PRIMARY KEY (schema_id)"},
    {"sys.objects",
     "name sysname, object_id int, principal_id int, schema_id int, parent_object_id int, type char(2), "
     "type_desc nvarchar(60), create_date datetime, modify_date datetime, is_ms_shipped bit, is_published bit, "
     "is_schema_published bit, PRIMARY KEY (object_id)"},
    {"sys.tables",
     "name sysname, object_id int, principal_id int, schema_id int, parent_object_id int, type char(2), "
     "type_desc nvarchar(60), create_date datetime, modify_date datetime, is_ms_shipped bit, is_published bit, "
     "is_schema_published bit, temporal_type tinyint, is_memory_optimized bit, PRIMARY KEY (object_id)"},
    {"sys.views",
     "name sysname, object_id int, principal_id int, schema_id int, parent_object_id int, type char(2), "
     "type_desc nvarchar(60), create_date datetime, modify_date datetime, is_ms_shipped bit, is_published bit, "
     "is_schema_published bit, PRIMARY KEY (object_id)"},
    {"sys.columns",
     "object_id int, name sysname, column_id int, system_type_id tinyint, user_type_id int, max_length smallint, "
     "precision tinyint, scale tinyint, collation_name sysname, is_nullable bit, is_ansi_padded bit, "
     "is_rowguidcol bit, is_identity bit, is_computed bit, default_object_id int, PRIMARY KEY (object_id, column_id)"},
    {"sys.identity_columns",
     "object_id int, name sysname, column_id int, system_type_id tinyint, user_type_id int, seed_value sql_variant, "
     "increment_value sql_variant, last_value sql_variant, PRIMARY KEY (object_id, column_id)"},
    {"sys.types",
     "name sysname, system_type_id tinyint, user_type_id int, schema_id int, principal_id int, max_length smallint, "
     "precision tinyint, scale tinyint, collation_name sysname, is_nullable bit, is_user_defined bit, "
     "is_assembly_type bit, default_object_id int, rule_object_id int, is_table_type bit, PRIMARY KEY (user_type_id)"},
    {"sys.indexes",
     "object_id int, name sysname, index_id int, type tinyint, type_desc nvarchar(60), is_unique bit, "
     "data_space_id int, ignore_dup_key bit, is_primary_key bit, is_unique_constraint bit, fill_factor tinyint, "
     "is_padded bit, is_disabled bit, is_hypothetical bit, allow_row_locks bit, allow_page_locks bit, "
     "has_filter bit, filter_definition nvarchar max, PRIMARY KEY (object_id, index_id)"},
    {"sys.index_columns",
     "object_id int, index_id int, index_column_id int, column_id int, key_ordinal tinyint, "
     "partition_ordinal tinyint, is_descending_key bit, is_included_column bit, "
     "PRIMARY KEY (object_id, index_id, index_column_id)"},
    {"sys.key_constraints",
     "name sysname, object_id int, principal_id int, schema_id int, parent_object_id int, type char(2), "
     "type_desc nvarchar(60), unique_index_id int, is_system_named bit, PRIMARY KEY (object_id)"},
    {"sys.foreign_keys",
     "name sysname, object_id int, principal_id int, schema_id int, parent_object_id int, type char(2), "
     "type_desc nvarchar(60), create_date datetime, modify_date datetime, is_ms_shipped bit, is_published bit, "
     "is_schema_published bit, referenced_object_id int, key_index_id int, is_disabled bit, "
     "is_not_for_replication bit, is_not_trusted bit, delete_referential_action tinyint, "
     "delete_referential_action_desc nvarchar(60), update_referential_action tinyint, "
     "update_referential_action_desc nvarchar(60), is_system_named bit, PRIMARY KEY (object_id)"},
    {"sys.foreign_key_columns",
     "constraint_object_id int, constraint_column_id int, parent_object_id int, parent_column_id int, "
     "referenced_object_id int, referenced_column_id int, PRIMARY KEY (constraint_object_id, constraint_column_id)"},
    {"sys.databases",
     "name sysname, database_id int, create_date datetime, compatibility_level tinyint, collation_name sysname, "
     "state tinyint, state_desc nvarchar(60), PRIMARY KEY (database_id)"},
    {"sys.sysdatabases",
     "name sysname, dbid smallint, mode smallint, status int, crdate datetime, filename nvarchar(260), PRIMARY KEY (dbid)"},
    {"INFORMATION_SCHEMA.SCHEMATA",
     "CATALOG_NAME nvarchar(128), SCHEMA_NAME nvarchar(128), SCHEMA_OWNER nvarchar(128), "
     "DEFAULT_CHARACTER_SET_CATALOG varchar(6), DEFAULT_CHARACTER_SET_SCHEMA varchar(3), "
     "DEFAULT_CHARACTER_SET_NAME nvarchar(128)"},
    {"INFORMATION_SCHEMA.TABLES",
     "TABLE_CATALOG nvarchar(128), TABLE_SCHEMA nvarchar(128), TABLE_NAME sysname, TABLE_TYPE varchar(10)"},
    {"INFORMATION_SCHEMA.VIEWS",
     "TABLE_CATALOG nvarchar(128), TABLE_SCHEMA nvarchar(128), TABLE_NAME nvarchar(128), "
     "VIEW_DEFINITION nvarchar(4000), CHECK_OPTION varchar(7), IS_UPDATABLE varchar(2)"},
    {"INFORMATION_SCHEMA.COLUMNS",
     "TABLE_CATALOG nvarchar(128), TABLE_SCHEMA nvarchar(128), TABLE_NAME nvarchar(128), COLUMN_NAME nvarchar(128), "
     "ORDINAL_POSITION int, COLUMN_DEFAULT nvarchar(4000), IS_NULLABLE varchar(3), DATA_TYPE nvarchar(128), "
     "CHARACTER_MAXIMUM_LENGTH int, CHARACTER_OCTET_LENGTH int, NUMERIC_PRECISION tinyint, "
     "NUMERIC_PRECISION_RADIX smallint, NUMERIC_SCALE int, DATETIME_PRECISION smallint, "
     "CHARACTER_SET_CATALOG nvarchar(128), CHARACTER_SET_SCHEMA nvarchar(128), CHARACTER_SET_NAME nvarchar(128), "
     "COLLATION_CATALOG nvarchar(128), COLLATION_SCHEMA nvarchar(128), COLLATION_NAME nvarchar(128), "
     "DOMAIN_CATALOG nvarchar(128), DOMAIN_SCHEMA nvarchar(128), DOMAIN_NAME nvarchar(128)"},
    {"INFORMATION_SCHEMA.TABLE_CONSTRAINTS",
     "CONSTRAINT_CATALOG nvarchar(128), CONSTRAINT_SCHEMA nvarchar(128), CONSTRAINT_NAME sysname, "
     "TABLE_CATALOG nvarchar(128), TABLE_SCHEMA nvarchar(128), TABLE_NAME sysname, CONSTRAINT_TYPE varchar(11), "
     "IS_DEFERRABLE varchar(2), INITIALLY_DEFERRED varchar(2)"},
    {"INFORMATION_SCHEMA.KEY_COLUMN_USAGE",
     "CONSTRAINT_CATALOG nvarchar(128), CONSTRAINT_SCHEMA nvarchar(128), CONSTRAINT_NAME sysname, "
     "TABLE_CATALOG nvarchar(128), TABLE_SCHEMA nvarchar(128), TABLE_NAME sysname, COLUMN_NAME sysname, "
     "ORDINAL_POSITION int"},
    {"INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS",
     "CONSTRAINT_CATALOG nvarchar(128), CONSTRAINT_SCHEMA nvarchar(128), CONSTRAINT_NAME sysname, "
     "UNIQUE_CONSTRAINT_CATALOG nvarchar(128), UNIQUE_CONSTRAINT_SCHEMA nvarchar(128), "
     "UNIQUE_CONSTRAINT_NAME sysname, MATCH_OPTION varchar(7), UPDATE_RULE varchar(11), DELETE_RULE varchar(11)"},
};

// Stands in every create and modify date column, so a rebuild of unchanged objects yields
// identical rows.
constexpr const char* kCreateDate = "2019-09-24 13:48:23.000";

// 32-bit FNV-1a over lower-cased bytes, so "Orders" and "ORDERS" hash alike. ObjectId relies on
// this to give one id for any casing of a name.
uint32_t Fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) {
        // The inner cast is needed because std::tolower is undefined for negative values, which a
        // plain char can hold for bytes above 127.
        h ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
        // Unsigned overflow wraps modulo 2^32, which is what the hash expects; a signed type here
        // would make the overflow undefined.
        h *= 16777619u;
    }
    return h;
}

// Holds one prepared INSERT for one catalog table and runs it again for each row. The statement
// names no columns, so the values of a row must follow the column order in kTables exactly.
class Inserter {
public:
    // The column count sets the number of placeholders: 3 gives VALUES (?,?,?). It must equal the
    // table's column count, or SQLite refuses to prepare the statement. Change it together with
    // kTables and the rows passed to Add.
    Inserter(const Database& db, const std::string& table, size_t columns) {
        std::string sql = "INSERT INTO main." + SqlToken::Quote(table) + " VALUES (";
        for (size_t i = 0; i < columns; ++i) sql += i ? ",?" : "?";
        stmt_ = db.Prepare(sql + ")");
    }
    // Pass a value for every column, with nullptr for NULL. sqlite3_reset keeps old bindings, so a
    // shorter row would repeat the previous row's values in its last columns.
    void Add(const Row& row) {
        sqlite3_stmt* s = stmt_.get();
        // A statement that has been stepped must be reset before it accepts new bindings, so the
        // reset comes first, where it also covers the second and later rows.
        sqlite3_reset(s);
        for (size_t i = 0; i < row.size(); ++i) {
            // SQLite numbers parameters from 1, while the row is indexed from 0.
            int p = static_cast<int>(i + 1);
            if (auto n = std::get_if<int64_t>(&row[i])) sqlite3_bind_int64(s, p, *n);
            else if (auto t = std::get_if<std::string>(&row[i])) sqlite3_bind_text(s, p, t->c_str(), -1, SQLITE_TRANSIENT);
            else sqlite3_bind_null(s, p);
        }
        // An INSERT finishes in a single step, so anything but SQLITE_DONE is a failure, for
        // example a duplicate key in a table that declares a primary key. The exception makes
        // Refresh roll the whole rebuild back.
        if (sqlite3_step(s) != SQLITE_DONE) throw SqlError::FromSqlite(sqlite3_errmsg(sqlite3_db_handle(s)));
    }

private:
    Statement stmt_;
};

// Maps an absent type property to SQL NULL, such as the character length of an int column.
Value Opt(const std::optional<int>& v) { return v ? Value(int64_t{*v}) : Value(nullptr); }

struct ColumnInfo {
    int cid;
    std::string name;
    std::string declared;
    bool notNull;
    // Holds the expression text of the default; it is absent when the column declares none, which
    // later becomes a NULL COLUMN_DEFAULT.
    std::optional<std::string> dflt;
    int pk;
};

std::vector<ColumnInfo> TableColumns(const Database& db, const std::string& schema, const std::string& table) {
    // notnull is quoted because NOTNULL is an operator keyword in SQLite.
    Statement s = db.Prepare("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, ?2)");
    sqlite3_bind_text(s.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.get(), 2, schema.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<ColumnInfo> out;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        ColumnInfo c;
        c.cid = sqlite3_column_int(s.get(), 0);
        c.name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
        // The type may be NULL, and a std::string must not be built from a null pointer, so that
        // case becomes an empty declaration.
        auto type = sqlite3_column_text(s.get(), 2);
        c.declared = type ? reinterpret_cast<const char*>(type) : "";
        c.notNull = sqlite3_column_int(s.get(), 3) != 0;
        // The column type is tested before the text is read, so a missing default stays distinct
        // from a default whose text is empty.
        if (sqlite3_column_type(s.get(), 4) != SQLITE_NULL)
            c.dflt = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 4));
        c.pk = sqlite3_column_int(s.get(), 5);
        out.push_back(std::move(c));
    }
    return out;
}

// True only when the first parenthesis is closed by the last one. "(1)+(2)" begins and ends with
// parentheses, but the depth is back to 0 at index 2, before the end, so it is not wrapped and
// CatalogDefault must not strip it.
bool WrappedInParens(const std::string& d) {
    if (d.size() < 2 || d.front() != '(' || d.back() != ')') return false;
    int depth = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        depth += d[i] == '(' ? 1 : d[i] == ')' ? -1 : 0;
        if (depth == 0 && i + 1 < d.size()) return false;
    }
    return true;
}

// SQL Server shows a default as one parenthesised expression, with numbers
// wrapped twice: DEFAULT 0 and DEFAULT ((0)) both read back as ((0)).
std::string CatalogDefault(std::string d) {
    while (WrappedInParens(d)) d = d.substr(1, d.size() - 2);
    // Runs after all outer parentheses are stripped: "((0))" becomes "0" and is returned as
    // "((0))", while "(getdate())" becomes "getdate()" and is returned as "(getdate())". The empty
    // check is needed because find_first_not_of also returns npos for an empty string.
    bool number = !d.empty() && d.find_first_not_of("0123456789.-+eE") == std::string::npos;
    return number ? "((" + d + "))" : "(" + d + ")";
}

// A declaration that SqlType cannot parse is reported as sql_variant, so the column still gets its
// catalog rows instead of failing the whole refresh.
SqlType TypeOf(const std::string& declared) {
    auto t = SqlType::Parse(declared);
    if (t) return *t;
    SqlType fallback;
    fallback.kind = SqlTypeKind::SqlVariant;
    return fallback;
}

}  // namespace

// Derives the id from the name alone, so sessions agree on it without storing anything, and
// renaming an object changes its id. Results run from 1000 to 2000000999, which fits the signed
// 32-bit int type of the object_id columns. Constraint names go through the same function.
int64_t Catalog::ObjectId(const std::string& database, const std::string& schema, const std::string& name) {
    return 1000 + static_cast<int64_t>(Fnv1a(database + "." + schema + "." + name) % 2000000000u);
}

// The four built-in schemas have fixed ids; the others are numbered from 5 in lower-cased
// alphabetical order. With "Sales" and "hr" attached, hr is 5 and Sales is 6; attaching "audit"
// moves them to 6 and 7, so these ids hold only for the current set of schemas. An unknown schema
// gives 0.
int64_t Catalog::SchemaId(const std::string& schema) const {
    if (SqlToken::EqualsIgnoreCase(schema, "dbo")) return 1;
    if (SqlToken::EqualsIgnoreCase(schema, "guest")) return 2;
    if (SqlToken::EqualsIgnoreCase(schema, "INFORMATION_SCHEMA")) return 3;
    if (SqlToken::EqualsIgnoreCase(schema, "sys")) return 4;
    int64_t id = 5;
    std::vector<std::string> others;
    for (const auto& s : db_.Schemas())
        if (!SqlToken::EqualsIgnoreCase(s, "dbo")) others.push_back(SqlToken::Lower(s));
    // Sorting makes the numbering independent of the order in which the database lists its
    // schemas.
    std::sort(others.begin(), others.end());
    for (const auto& s : others) {
        if (s == SqlToken::Lower(schema)) return id;
        ++id;
    }
    return 0;
}

// Inverts SchemaId by trying every candidate, so the two cannot disagree. The fixed names come
// first because guest, INFORMATION_SCHEMA and sys have ids even when no such schema is attached.
std::optional<std::string> Catalog::SchemaName(int64_t id) const {
    for (const char* fixed : {"dbo", "guest", "INFORMATION_SCHEMA", "sys"})
        if (SchemaId(fixed) == id) return std::string(fixed);
    for (const auto& s : db_.Schemas())
        if (SchemaId(s) == id) return s;
    return std::nullopt;
}

namespace {
// Splits on dots outside brackets or double quotes and drops spaces there; inside quotes both are
// kept. "[my.db].dbo.[T 1]" gives my.db, dbo and T 1. Empty parts survive, so "db..T" gives db, an
// empty part and T, and an empty input gives one empty part.
std::vector<std::string> SplitQualified(const std::string& name) {
    std::vector<std::string> parts(1);
    bool quoted = false;
    char close = 0;
    for (char c : name) {
        if (quoted) {
            if (c == close) quoted = false;
            else parts.back().push_back(c);
        } else if (c == '[' || c == '"') {
            quoted = true;
            close = c == '[' ? ']' : '"';
        } else if (c == '.') {
            parts.emplace_back();
        } else if (c != ' ') {
            parts.back().push_back(c);
        }
    }
    return parts;
}

// Lists the user's tables and views as name and type pairs, sorted by name. SQLite's own sqlite_
// objects and the __tds_ bookkeeping tables are hidden. The underscores are escaped because a bare
// one in LIKE matches any character.
std::vector<std::pair<std::string, std::string>> ObjectsIn(const Database& db, const std::string& schema) {
    Statement s = db.Prepare("SELECT name, type FROM " + SqlToken::Quote(schema) +
                             ".sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                             "AND name NOT LIKE '\\_\\_tds\\_%' ESCAPE '\\' ORDER BY name");
    std::vector<std::pair<std::string, std::string>> out;
    while (sqlite3_step(s.get()) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)),
                         reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)));
    return out;
}
}  // namespace

// Returns an id only for a table or view that exists now; the final loop checks this before
// hashing. Names match regardless of case.
std::optional<int64_t> Catalog::ResolveObject(const std::string& qualifiedName) const {
    auto parts = SplitQualified(qualifiedName);
    // Rejects four-part names, names with an empty last part, and names starting with '#'.
    if (parts.empty() || parts.size() > 3 || parts.back().empty() || parts.back()[0] == '#') return std::nullopt;
    // An empty database part means the current one, so "db..T" and "..T" both go on to the schema
    // step; naming another database finds nothing.
    if (parts.size() == 3 && !parts[0].empty() && !SqlToken::EqualsIgnoreCase(parts[0], db_.Name())) return std::nullopt;
    // The schema is the part before the last, whether there are two parts or three. When it is
    // missing or empty, dbo is used.
    std::string schema = parts.size() >= 2 && !parts[parts.size() - 2].empty() ? parts[parts.size() - 2] : "dbo";
    std::string attached = db_.FindSchema(schema);
    if (attached.empty()) return std::nullopt;
    for (const auto& [name, type] : ObjectsIn(db_, attached))
        if (SqlToken::EqualsIgnoreCase(name, parts.back())) return ObjectId(db_.Name(), attached, name);
    return std::nullopt;
}

// The hash cannot be reversed, so every name is hashed again until one matches. Foreign keys are
// searched as well, since their ids come from the same function and appear in sys.objects.
std::optional<std::string> Catalog::ObjectName(int64_t id) const {
    for (const auto& schema : db_.Schemas()) {
        for (const auto& [name, type] : ObjectsIn(db_, schema))
            if (ObjectId(db_.Name(), schema, name) == id) return name;
        for (const auto& key : ForeignKeyStore::InSchema(db_, schema))
            if (ObjectId(db_.Name(), schema, key.name) == id) return key.name;
    }
    return std::nullopt;
}

// Finds the table or view by rehashing names, then the column by its 1-based id.
std::optional<std::string> Catalog::ColumnName(int64_t objectId, int64_t columnId) const {
    for (const auto& schema : db_.Schemas())
        for (const auto& [name, type] : ObjectsIn(db_, schema)) {
            if (ObjectId(db_.Name(), schema, name) != objectId) continue;
            for (const auto& c : TableColumns(db_, schema, name))
                if (c.cid + 1 == columnId) return c.name;
            // The object was found but has no such column, so searching further objects would be
            // pointless.
            return std::nullopt;
        }
    return std::nullopt;
}

void Catalog::CreateTables() {
    // Keyed sys tables keep their rows in key order, so joins without ORDER BY
    // list index columns in key order, as SQL Server's catalog does.
    for (const auto& t : kTables) {
        // The key clause in the column text decides the storage: WITHOUT ROWID is legal only for a
        // table with a primary key, and the INFORMATION_SCHEMA lists declare none.
        std::string columns = t[1];
        bool keyed = columns.find("PRIMARY KEY") != std::string::npos;
        // The quoted name is a single identifier containing a dot: "sys.tables" is a table in
        // main, not a table in a schema called sys.
        db_.Exec("CREATE TABLE IF NOT EXISTS main." + SqlToken::Quote(t[0]) + "(" + columns + ")" +
                 (keyed ? " WITHOUT ROWID" : ""));
    }
    // Set only after the loop completes. If a statement throws, the next Refresh starts again, and
    // IF NOT EXISTS passes over the tables already made.
    created_ = true;
}

// Joins everything whose change must trigger a rebuild, in the form
// name|schema:schemaVersion:foreignKeyVersion|database. Data that the Fill methods start to read
// from a new source needs a part here too, or its changes will go unnoticed.
std::string Catalog::Signature() const {
    // Any DDL in any session bumps the file's schema version.
    std::string signature = db_.Name();
    for (const auto& schema : db_.Schemas()) {
        Statement s = db_.Prepare("PRAGMA " + SqlToken::Quote(schema) + ".schema_version");
        sqlite3_step(s.get());
        signature += "|" + schema + ":" + std::to_string(sqlite3_column_int64(s.get(), 0));
        // ALTER TABLE ... ADD CONSTRAINT only writes rows: the version stays.
        signature += ":" + ForeignKeyStore::Version(db_, schema);
    }
    // The database list is included because sys.databases and sys.sysdatabases are filled from it.
    for (const auto& name : db_.Databases()) signature += "|" + name;
    return signature;
}

// Brings the catalog tables up to date, and costs only the signature when nothing has changed. If
// it throws, the previous rows are back in place.
void Catalog::Refresh() {
    if (!created_) CreateTables();
    // Must come before Signature, which walks the schema list that this call synchronises.
    db_.SyncSchemas();
    std::string signature = Signature();
    if (signature == signature_) return;
    // A savepoint also works inside a transaction that is already open, where BEGIN would fail.
    db_.Exec("SAVEPOINT catalog");
    try {
        // Everything is cleared before filling because the Fill methods only insert; leftover rows
        // would collide with the primary keys or appear twice in the tables without one.
        for (const auto& t : kTables) db_.Exec("DELETE FROM main." + SqlToken::Quote(t[0]));
        FillStatic();
        for (const auto& schema : db_.Schemas()) FillSchema(schema);
        for (const auto& schema : db_.Schemas()) FillForeignKeys(schema);
        db_.Exec("RELEASE catalog");
        // Stored only after the release succeeds, so a failed rebuild keeps the old signature and
        // the next call tries again.
        signature_ = signature;
    } catch (...) {
        db_.Exec("ROLLBACK TO catalog");
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so it still has to
        // be released.
        db_.Exec("RELEASE catalog");
        throw;
    }
}

// Writes the rows that depend on no user table: built-in schemas, the database list and the type
// list.
void Catalog::FillStatic() {
    Inserter schemas(db_, "sys.schemas", 3);
    for (const char* s : {"dbo", "guest", "INFORMATION_SCHEMA", "sys"}) schemas.Add({std::string(s), SchemaId(s), int64_t{1}});
    Inserter databases(db_, "sys.databases", 7);
    Inserter sysdatabases(db_, "sys.sysdatabases", 6);
    // Ids follow the order of the database list from 1, and both database tables receive the same
    // number.
    int64_t dbid = 1;
    for (const auto& name : db_.Databases()) {
        databases.Add({name, dbid, std::string(kCreateDate), int64_t{150}, std::string("SQL_Latin1_General_CP1_CI_AS"),
                       int64_t{0}, std::string("ONLINE")});
        sysdatabases.Add({name, dbid, int64_t{0}, int64_t{65536}, std::string(kCreateDate), name + ".sqlite"});
        ++dbid;
    }
    Inserter types(db_, "sys.types", 15);
    for (const char* n : {"bit", "tinyint", "smallint", "int", "bigint", "decimal(18,0)", "numeric(18,0)", "money",
                          "smallmoney", "float", "real", "date", "time", "datetime", "datetime2", "smalldatetime",
                          "datetimeoffset", "char(8000)", "varchar(8000)", "nchar(4000)", "nvarchar(4000)", "text",
                          "ntext", "binary(8000)", "varbinary(8000)", "image", "uniqueidentifier", "xml",
                          "sql_variant", "timestamp"}) {
        // The parse result is dereferenced without a check, so each literal in the list must be
        // one that SqlType::Parse accepts.
        SqlType t = *SqlType::Parse(n);
        Value collation = t.IsCharacter() || t.IsUnicode() ? Value(std::string("SQL_Latin1_General_CP1_CI_AS")) : Value(nullptr);
        int64_t nullable = t.kind == SqlTypeKind::Timestamp ? 0 : 1;
        // Built-in types use their system type id as user_type_id too. That column is the primary
        // key, so two list entries with the same id would make the insert fail.
        types.Add({t.Name(), int64_t{t.SystemTypeId()}, int64_t{t.SystemTypeId()}, int64_t{4}, nullptr,
                   int64_t{t.MaxLength()}, int64_t{t.CatalogPrecision()}, int64_t{t.CatalogScale()}, collation,
                   nullable, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}});
    }
    // sysname shares system type 231 with nvarchar and is told apart by its user type id, 256. Its
    // length of 256 is in bytes: 128 characters of two bytes. Unlike most types listed above, it
    // is not nullable.
    types.Add({std::string("sysname"), int64_t{231}, int64_t{256}, int64_t{4}, nullptr, int64_t{256}, int64_t{0},
               int64_t{0}, std::string("SQL_Latin1_General_CP1_CI_AS"), int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0},
               int64_t{0}, int64_t{0}});
}

void Catalog::FillSchema(const std::string& schema) {
    int64_t schemaId = SchemaId(schema);
    // dbo, id 1, already has its row from FillStatic, and a second would violate the primary key.
    if (schemaId != 1) Inserter(db_, "sys.schemas", 3).Add({schema, schemaId, int64_t{1}});
    Inserter(db_, "INFORMATION_SCHEMA.SCHEMATA", 6)
        .Add({db_.Name(), schema, std::string("dbo"), nullptr, nullptr, std::string("iso_1")});
    for (const auto& [name, type] : ObjectsIn(db_, schema)) FillTable(schema, name, type == "view", schemaId);
}

// Writes each column to sys.columns and INFORMATION_SCHEMA.COLUMNS, and identity columns to
// sys.identity_columns as well. Computing both from the same SqlType and nullable flag keeps the
// two views consistent.
void Catalog::FillColumns(const std::string& schema, const std::string& table, int64_t id) {
    // Keys are lower-cased here and again at lookup, so a difference in case between the identity
    // table and the column declaration does not matter.
    std::map<std::string, std::pair<int64_t, int64_t>> identity;  // column -> seed, increment
    {
        Statement s = db_.Prepare("SELECT column_name, seed, increment FROM " + SqlToken::Quote(schema) + "." +
                                  Database::kIdentityTable + " WHERE table_name = ?1");
        sqlite3_bind_text(s.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            identity[SqlToken::Lower(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)))] = {
                sqlite3_column_int64(s.get(), 1), sqlite3_column_int64(s.get(), 2)};
    }
    Inserter columns(db_, "sys.columns", 15);
    Inserter info(db_, "INFORMATION_SCHEMA.COLUMNS", 23);
    Inserter identityColumns(db_, "sys.identity_columns", 8);
    for (const auto& c : TableColumns(db_, schema, table)) {
        SqlType t = TypeOf(c.declared);
        auto ident = identity.find(SqlToken::Lower(c.name));
        bool isIdentity = ident != identity.end();
        // IDENTITY and rowversion columns take NULL in SQLite until their trigger fills them.
        bool nullable = !(c.notNull || c.pk > 0 || isIdentity || t.kind == SqlTypeKind::Timestamp);
        bool text = t.IsCharacter() || t.IsUnicode();
        // xml is left out because it has no collation of its own, even where SqlType classes it as
        // text.
        Value collation = text && t.kind != SqlTypeKind::Xml ? Value(std::string("SQL_Latin1_General_CP1_CI_AS")) : Value(nullptr);
        columns.Add({id, c.name, int64_t{c.cid + 1}, int64_t{t.SystemTypeId()}, int64_t{t.SystemTypeId()},
                     int64_t{t.MaxLength()}, int64_t{t.CatalogPrecision()}, int64_t{t.CatalogScale()}, collation,
                     int64_t{nullable}, int64_t{1}, int64_t{0}, int64_t{isIdentity}, int64_t{0}, int64_t{0}});
        // The last value is always written as NULL; seed and increment come from the identity
        // table.
        if (isIdentity)
            identityColumns.Add({id, c.name, int64_t{c.cid + 1}, int64_t{t.SystemTypeId()}, int64_t{t.SystemTypeId()},
                                 ident->second.first, ident->second.second, nullptr});
        auto charMax = t.CharacterMaximumLength();
        std::optional<int> octetLength;
        // Octets are two per character for Unicode types: nvarchar(50) gives 100 and varchar(50)
        // gives 50. A negative length, the mark for unlimited, stays -1 instead of being doubled,
        // and ntext keeps its length as it is.
        if (charMax) octetLength = *charMax < 0 ? -1 : t.IsUnicode() && t.kind != SqlTypeKind::NText ? 2 * *charMax : *charMax;
        auto precision = t.NumericPrecision();
        std::optional<int> radix;
        // The precision of float and real is counted in bits, hence radix 2; other numeric types
        // count decimal digits. Without a precision the radix stays NULL too.
        if (precision) radix = t.kind == SqlTypeKind::Float || t.kind == SqlTypeKind::Real ? 2 : 10;
        Value charset = text ? Value(std::string(t.IsUnicode() ? "UNICODE" : "iso_1")) : Value(nullptr);
        info.Add({db_.Name(), schema, table, c.name, int64_t{c.cid + 1},
                  c.dflt ? Value(CatalogDefault(*c.dflt)) : Value(nullptr), std::string(nullable ? "YES" : "NO"),
                  t.Name(), Opt(charMax), Opt(octetLength), Opt(precision), Opt(radix), Opt(t.NumericScale()),
                  Opt(t.DatetimePrecision()), nullptr, nullptr, charset, nullptr, nullptr, collation, nullptr,
                  nullptr, nullptr});
    }
}

// Registers one table or view, then its columns. The id computed here is passed down so that the
// column and index rows join to the object row.
void Catalog::FillTable(const std::string& schema, const std::string& table, bool view, int64_t schemaId) {
    int64_t id = ObjectId(db_.Name(), schema, table);
    // Holds the 12 columns that sys.objects, sys.views and sys.tables begin with, in the same
    // order, so one row serves all three.
    Row object{table, id, nullptr, schemaId, int64_t{0}, std::string(view ? "V" : "U"),
               std::string(view ? "VIEW" : "USER_TABLE"), std::string(kCreateDate), std::string(kCreateDate),
               int64_t{0}, int64_t{0}, int64_t{0}};
    Inserter(db_, "sys.objects", 12).Add(object);
    if (view) {
        Inserter(db_, "sys.views", 12).Add(object);
    } else {
        // sys.tables has two columns more than sys.objects, temporal_type and is_memory_optimized,
        // which brings the row to 14 values.
        object.push_back(int64_t{0});
        object.push_back(int64_t{0});
        Inserter(db_, "sys.tables", 14).Add(object);
    }
    Inserter(db_, "INFORMATION_SCHEMA.TABLES", 4)
        .Add({db_.Name(), schema, table, std::string(view ? "VIEW" : "BASE TABLE")});

    FillColumns(schema, table, id);
    // Only tables have index rows; views stop after their columns.
    if (!view) FillIndexes(schema, table, id);
}

}  // namespace stilbrook::tds

namespace stilbrook::tds {

// Writes every index with its columns, and for primary keys and unique constraints also the
// constraint rows. Constraint and index are linked by the index id.
void Catalog::FillIndexes(const std::string& schema, const std::string& table, int64_t objectId) {
    Inserter indexes(db_, "sys.indexes", 18);
    Inserter indexColumns(db_, "sys.index_columns", 8);
    Inserter keyConstraints(db_, "sys.key_constraints", 9);
    Inserter constraints(db_, "INFORMATION_SCHEMA.TABLE_CONSTRAINTS", 9);
    Inserter keyUsage(db_, "INFORMATION_SCHEMA.KEY_COLUMN_USAGE", 8);
    std::map<int, std::string> columnNames;
    // Index columns carry only ids, while KEY_COLUMN_USAGE needs names, so the map translates
    // them, using the same cid + 1 numbering.
    for (const auto& c : TableColumns(db_, schema, table)) columnNames[c.cid + 1] = c.name;
    // Indexed directly by the index type, so the types that IndexReflection reports must lie
    // between 0 and 2.
    static const char* const kTypeDesc[] = {"HEAP", "CLUSTERED", "NONCLUSTERED"};
    for (const auto& ix : IndexReflection::Describe(db_, schema, table)) {
        // An index with an empty name is shown with a NULL name.
        Value name = ix.name.empty() ? Value(nullptr) : Value(ix.name);
        indexes.Add({objectId, name, int64_t{ix.indexId}, int64_t{ix.type}, std::string(kTypeDesc[ix.type]),
                     int64_t{ix.unique}, int64_t{1}, int64_t{0}, int64_t{ix.primaryKey}, int64_t{ix.uniqueConstraint},
                     int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{1}, int64_t{1}, int64_t{0}, nullptr});
        // position counts all columns and keyOrdinal only key columns. For an index on a and b
        // that includes c, the positions are 1, 2, 3 and the key ordinals 1, 2, 0.
        int64_t keyOrdinal = 0, position = 0;
        for (const auto& c : ix.columns) {
            indexColumns.Add({objectId, int64_t{ix.indexId}, ++position, int64_t{c.columnId},
                              int64_t{c.included ? 0 : ++keyOrdinal}, int64_t{0}, int64_t{c.descending},
                              int64_t{c.included}});
        }
        // An ordinary index, even a unique one, is no constraint and ends here.
        if (!ix.primaryKey && !ix.uniqueConstraint) continue;
        std::string kind = ix.primaryKey ? "PK" : "UQ";
        keyConstraints.Add({ix.name, ObjectId(db_.Name(), schema, ix.name), nullptr, SchemaId(schema), objectId, kind,
                            std::string(ix.primaryKey ? "PRIMARY_KEY_CONSTRAINT" : "UNIQUE_CONSTRAINT"),
                            int64_t{ix.indexId}, int64_t{0}});
        constraints.Add({db_.Name(), schema, ix.name, db_.Name(), schema, table,
                         std::string(ix.primaryKey ? "PRIMARY KEY" : "UNIQUE"), std::string("NO"), std::string("NO")});
        // Counts afresh for each constraint and skips included columns, so ordinals have no gaps.
        int64_t ordinal = 0;
        for (const auto& c : ix.columns)
            if (!c.included)
                keyUsage.Add({db_.Name(), schema, ix.name, db_.Name(), schema, table, columnNames[c.columnId], ++ordinal});
    }
}

}  // namespace stilbrook::tds

namespace stilbrook::tds {

namespace {

// Both arrays are indexed by the same action number and must keep the same order; they differ only
// in spelling, spaces for INFORMATION_SCHEMA and underscores for sys.foreign_keys.
const char* const kRules[] = {"NO ACTION", "CASCADE", "SET NULL", "SET DEFAULT"};
const char* const kActionDesc[] = {"NO_ACTION", "CASCADE", "SET_NULL", "SET_DEFAULT"};

// A number outside 0 to 3 reads as the first entry, no action. Taking a reference to an array of
// exactly 4 makes the compiler reject a table of another size.
std::string Rule(int action, const char* const (&names)[4]) { return names[action >= 0 && action < 4 ? action : 0]; }

// Column ids of the named columns, in their order; empty when one is gone.
std::vector<int64_t> ColumnIds(const Database& db, const std::string& schema, const std::string& table,
                               const std::vector<std::string>& names) {
    auto columns = TableColumns(db, schema, table);
    std::vector<int64_t> ids;
    // The names form the outer loop so that ids come out in key order, not table order.
    for (const auto& name : names)
        for (const auto& c : columns)
            if (SqlToken::EqualsIgnoreCase(c.name, name)) ids.push_back(c.cid + 1);
    // A partial list would shift the later ids, and FillForeignKeys pairs parent and referenced
    // columns by position, so one missing column discards them all.
    if (ids.size() != names.size()) ids.clear();
    return ids;
}

// The unique index whose key columns the foreign key references, in any order.
const IndexReflection::Index* KeyIndex(const std::vector<IndexReflection::Index>& indexes, std::vector<int64_t> ids) {
    // Both sides are sorted before comparison, so a key referencing columns 2, 1 matches an index
    // on 1, 2. ids is passed by value, which leaves the caller's order intact for pairing columns.
    std::sort(ids.begin(), ids.end());
    for (const auto& ix : indexes) {
        if (!ix.unique) continue;
        std::vector<int64_t> key;
        for (const auto& c : ix.columns)
            if (!c.included) key.push_back(c.columnId);
        std::sort(key.begin(), key.end());
        // The pointer refers into the caller's vector and is valid only while that vector lives
        // unchanged.
        if (key == ids) return &ix;
    }
    return nullptr;
}

}  // namespace

// Adds the schema's foreign keys to the object, constraint and key column tables. Parent ids are
// hashed from the stored table names, which gives the ids FillTable wrote even if the letter case
// differs.
void Catalog::FillForeignKeys(const std::string& schema) {
    Inserter objects(db_, "sys.objects", 12);
    Inserter keys(db_, "sys.foreign_keys", 22);
    Inserter keyColumns(db_, "sys.foreign_key_columns", 6);
    Inserter constraints(db_, "INFORMATION_SCHEMA.TABLE_CONSTRAINTS", 9);
    Inserter keyUsage(db_, "INFORMATION_SCHEMA.KEY_COLUMN_USAGE", 8);
    Inserter referential(db_, "INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS", 9);
    for (const auto& key : ForeignKeyStore::InSchema(db_, schema)) {
        // A key whose tables or columns are gone (a column dropped since) is left out.
        auto parentColumns = ColumnIds(db_, schema, key.table, key.columns);
        auto referencedColumns = ColumnIds(db_, key.referencedSchema, key.referencedTable, key.referencedColumns);
        // Checked before the first insert, so a skipped key leaves no rows in any of the tables.
        if (parentColumns.empty() || referencedColumns.empty()) continue;
        // Kept in a local variable because index points into it until the end of this iteration.
        auto indexes = IndexReflection::Describe(db_, key.referencedSchema, key.referencedTable);
        // May be null when no unique index covers exactly these columns; the key is still listed,
        // with a NULL index id and a NULL unique constraint name.
        const IndexReflection::Index* index = KeyIndex(indexes, referencedColumns);
        int64_t id = ObjectId(db_.Name(), schema, key.name);
        int64_t parent = ObjectId(db_.Name(), schema, key.table);
        int64_t referenced = ObjectId(db_.Name(), key.referencedSchema, key.referencedTable);
        Row object{key.name, id, nullptr, SchemaId(schema), parent, std::string("F"), std::string("FOREIGN_KEY_CONSTRAINT"),
                   std::string(kCreateDate), std::string(kCreateDate), int64_t{0}, int64_t{0}, int64_t{0}};
        objects.Add(object);
        // Appends the 10 columns that sys.foreign_keys has beyond the 12 shared ones, making 22.
        // The order is that of kTables, with the delete action before the update action.
        for (Value v : {Value(referenced), index ? Value(int64_t{index->indexId}) : Value(nullptr), Value(int64_t{0}),
                        Value(int64_t{0}), Value(int64_t{0}), Value(int64_t{key.deleteAction}),
                        Value(Rule(key.deleteAction, kActionDesc)), Value(int64_t{key.updateAction}),
                        Value(Rule(key.updateAction, kActionDesc)), Value(int64_t{key.systemNamed})})
            object.push_back(v);
        keys.Add(object);
        constraints.Add({db_.Name(), schema, key.name, db_.Name(), schema, key.table, std::string("FOREIGN KEY"),
                         std::string("NO"), std::string("NO")});
        // Here the update rule precedes the delete rule, the reverse of sys.foreign_keys,
        // following the column order of this view.
        referential.Add({db_.Name(), schema, key.name, db_.Name(), key.referencedSchema,
                         index ? Value(index->name) : Value(nullptr), std::string("SIMPLE"),
                         Rule(key.updateAction, kRules), Rule(key.deleteAction, kRules)});
        // Column i of the parent pairs with column i of the referenced table. For a key (a, b)
        // referencing (x, y), ordinal 1 is a to x and ordinal 2 is b to y.
        for (size_t i = 0; i < parentColumns.size(); ++i) {
            int64_t ordinal = static_cast<int64_t>(i + 1);
            keyColumns.Add({id, ordinal, parent, parentColumns[i], referenced, referencedColumns[i]});
            keyUsage.Add({db_.Name(), schema, key.name, db_.Name(), schema, key.table, key.columns[i], ordinal});
        }
    }
}

}  // namespace stilbrook::tds
