#include "Database.h"

#include <algorithm>

#include "RowversionClock.h"
#include "SqlError.h"
#include "SqlToken.h"
#include "TemporalValue.h"

namespace stilbrook::tds {

namespace fs = std::filesystem;

namespace {
constexpr const char* kSchemaSuffix = ".sqlite";
constexpr int kBusyTimeoutMs = 10000;

int CompareTemporal(void*, int aLength, const void* a, int bLength, const void* b) {
    return TemporalValue::Compare({static_cast<const char*>(a), static_cast<size_t>(aLength)},
                                  {static_cast<const char*>(b), static_cast<size_t>(bLength)});
}
}  // namespace

Database::Database(fs::path root) : root_(std::move(root)) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK) throw SqlError(50000, "cannot open SQLite");
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 125);
    // A quoted name that names no column is an error, as SQL Server's 207,
    // never SQLite's fallback of reading it as a string.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Date and time columns compare by value, whatever text a value came in.
    sqlite3_create_collation_v2(raw, TemporalValue::kCollation, SQLITE_UTF8, nullptr, CompareTemporal, nullptr);
}

Database::~Database() {
    // What is still open is rolled back as the connection closes. Its values
    // are let go first: rows that are never committed hide nothing from
    // readers, and whoever waited for this session's write lock then finds
    // MIN_ACTIVE_ROWVERSION() past them.
    if (clock_) clock_->Release(this);
    db_.reset();
}

void Database::CheckName(const std::string& name) {
    bool bad = name.empty() || name.size() > 128 || name == "." || name == ".." ||
               name.find_first_of("/\\\0", 0, 3) != std::string::npos;
    if (bad) throw SqlError(102, "Incorrect syntax near '" + name + "'.", 16);
}

fs::path Database::FolderOf(const std::string& name) const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root_, ec))
        if (entry.is_directory() && SqlToken::EqualsIgnoreCase(entry.path().filename().string(), name))
            return entry.path();
    return {};
}

std::vector<std::string> Database::Databases() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root_, ec))
        if (entry.is_directory()) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        if (SqlToken::EqualsIgnoreCase(a, "master") != SqlToken::EqualsIgnoreCase(b, "master"))
            return SqlToken::EqualsIgnoreCase(a, "master");
        return a < b;
    });
    return out;
}

void Database::Use(const std::string& name, bool create) {
    CheckName(name);
    fs::path folder = FolderOf(name);
    if (folder.empty()) {
        if (!create)
            throw SqlError(911, "Database '" + name + "' does not exist. Make sure that the name is entered correctly.");
        folder = root_ / name;
        fs::create_directories(folder);
    }
    DetachAll();
    folder_ = folder;
    name_ = folder.filename().string();
    Attach("dbo");
    SyncSchemas();
    if (clock_ && sqlite3_get_autocommit(db_.get())) clock_->Release(this);
    clock_ = RowversionClock::Of(folder_);
    if (clock_->NeedsTableScan()) clock_->RaiseTo(StoredRowversionMaximum());
    minActiveAtStatementStart_ = clock_->MinActive();
}

int64_t Database::StoredRowversionMaximum() const {
    int64_t highest = 0;
    for (const auto& schema : schemas_) {
        Statement columns = Prepare("SELECT m.name, p.name FROM " + SqlToken::Quote(schema) +
                                    ".sqlite_master m JOIN pragma_table_info(m.name, " + SqlToken::QuoteString(schema) +
                                    ") p WHERE m.type = 'table' AND lower(p.type) = 'timestamp'");
        while (sqlite3_step(columns.get()) == SQLITE_ROW) {
            std::string table = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
            std::string column = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 1));
            Statement top = Prepare("SELECT max(" + SqlToken::Quote(column) + ") FROM " + SqlToken::Quote(schema) + "." +
                                    SqlToken::Quote(table));
            if (sqlite3_step(top.get()) != SQLITE_ROW || sqlite3_column_type(top.get(), 0) != SQLITE_BLOB) continue;
            auto bytes = static_cast<const char*>(sqlite3_column_blob(top.get(), 0));
            highest = std::max(highest, RowversionClock::FromBytes({bytes, static_cast<size_t>(sqlite3_column_bytes(top.get(), 0))}));
        }
    }
    return highest;
}

int64_t Database::NextRowversion() {
    if (!clock_) throw SqlError(50000, "no database is in use");
    return clock_->Next(this);
}

int64_t Database::Dbts() const { return clock_ ? clock_->Last() : RowversionClock::kNewDatabase; }

void Database::StatementStarting() {
    if (clock_) minActiveAtStatementStart_ = clock_->MinActive();
}

void Database::StatementFinished() {
    if (clock_ && sqlite3_get_autocommit(db_.get())) clock_->Release(this);
}

std::string Database::RowversionColumn(const std::string& schema, const std::string& table) const {
    // An unqualified name is the first schema's that has the table, as SQLite resolves it.
    std::vector<std::string> candidates = schema.empty() ? schemas_ : std::vector<std::string>{schema};
    for (const auto& s : candidates) {
        Statement columns = Prepare("SELECT name, lower(type) = 'timestamp' FROM pragma_table_info(?1, ?2)");
        sqlite3_bind_text(columns.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(columns.get(), 2, s.c_str(), -1, SQLITE_TRANSIENT);
        bool exists = false;
        while (sqlite3_step(columns.get()) == SQLITE_ROW) {
            exists = true;
            if (sqlite3_column_int(columns.get(), 1)) return reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
        }
        if (exists) return {};
    }
    return {};
}

void Database::SyncSchemas() {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec))
        if (entry.is_regular_file() && entry.path().extension() == kSchemaSuffix)
            found.push_back(entry.path().stem().string());
    std::sort(found.begin(), found.end());
    for (const auto& schema : found)
        if (FindSchema(schema).empty()) Attach(schema);
}

std::string Database::FindSchema(const std::string& name) const {
    for (const auto& s : schemas_)
        if (SqlToken::EqualsIgnoreCase(s, name)) return s;
    return {};
}

void Database::Attach(const std::string& schema) {
    if (SqlToken::EqualsIgnoreCase(schema, "main") || SqlToken::EqualsIgnoreCase(schema, "temp")) return;
    std::string file = (folder_ / (schema + kSchemaSuffix)).string();
    Exec("ATTACH DATABASE " + SqlToken::QuoteString(file) + " AS " + SqlToken::Quote(schema));
    std::string s = SqlToken::Quote(schema);
    // WAL lets readers in other sessions proceed while one session writes.
    Exec("PRAGMA " + s + ".journal_mode=WAL");
    Exec("PRAGMA " + s + ".synchronous=NORMAL");
    Exec("CREATE TABLE IF NOT EXISTS " + s + "." + kIdentityTable +
         "(table_name TEXT COLLATE NOCASE, column_name TEXT COLLATE NOCASE, seed INTEGER, increment INTEGER, "
         "current_value INTEGER, PRIMARY KEY(table_name, column_name))");
    Exec("CREATE TABLE IF NOT EXISTS " + s + "." + kIndexTable +
         "(table_name TEXT COLLATE NOCASE, index_name TEXT COLLATE NOCASE, kind TEXT, is_clustered INTEGER, "
         "included_columns TEXT, PRIMARY KEY(table_name, index_name))");
    // AUTOINCREMENT never hands an id out twice, so the row count and the
    // last id together tell the catalog that keys came or went.
    Exec("CREATE TABLE IF NOT EXISTS " + s + "." + kForeignKeyTable +
         "(id INTEGER PRIMARY KEY AUTOINCREMENT, constraint_name TEXT COLLATE NOCASE, table_name TEXT COLLATE NOCASE, "
         "column_ordinal INTEGER, column_name TEXT, referenced_schema TEXT COLLATE NOCASE, "
         "referenced_table TEXT COLLATE NOCASE, referenced_column TEXT, delete_action INTEGER, update_action INTEGER, "
         "is_system_named INTEGER, UNIQUE(constraint_name, column_ordinal))");
    schemas_.push_back(schema);
}

void Database::DetachAll() {
    for (const auto& s : schemas_) sqlite3_exec(db_.get(), ("DETACH DATABASE " + SqlToken::Quote(s)).c_str(), nullptr, nullptr, nullptr);
    schemas_.clear();
}

void Database::CreateDatabase(const std::string& name) {
    CheckName(name);
    if (!FolderOf(name).empty())
        throw SqlError(1801, "Database '" + name + "' already exists. Choose a different database name.");
    fs::path folder = root_ / name;
    fs::create_directories(folder);
    // A new database starts with its dbo schema file.
    sqlite3* raw = nullptr;
    sqlite3_open((folder / (std::string("dbo") + kSchemaSuffix)).string().c_str(), &raw);
    SqliteDb owner(raw);
    sqlite3_exec(raw, "PRAGMA user_version=1", nullptr, nullptr, nullptr);
}

void Database::CreateSchema(const std::string& name) {
    CheckName(name);
    SyncSchemas();
    bool reserved = SqlToken::EqualsIgnoreCase(name, "sys") || SqlToken::EqualsIgnoreCase(name, "information_schema") ||
                    SqlToken::EqualsIgnoreCase(name, "main") || SqlToken::EqualsIgnoreCase(name, "temp");
    if (!FindSchema(name).empty() || reserved)
        throw SqlError(2714, "There is already an object named '" + name + "' in the database.");
    Attach(name);
}

void Database::Exec(const std::string& sql) const {
    char* message = nullptr;
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string m = message ? message : "unknown SQLite error";
        sqlite3_free(message);
        throw SqlError::FromSqlite(m);
    }
}

Statement Database::Prepare(const std::string& sql) const {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement s(raw);
    if (rc != SQLITE_OK) throw SqlError::FromSqlite(sqlite3_errmsg(db_.get()));
    return s;
}

}  // namespace stilbrook::tds
