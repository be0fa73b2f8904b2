#include "Database.h"

#include <algorithm>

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
    // Date and time columns compare by value, whatever text a value came in.
    sqlite3_create_collation_v2(raw, TemporalValue::kCollation, SQLITE_UTF8, nullptr, CompareTemporal, nullptr);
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
