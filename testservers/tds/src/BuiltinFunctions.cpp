#include "BuiltinFunctions.h"

#include <random>
#include <string>
#include <string_view>

#include "RowversionClock.h"
#include "SqlTranslator.h"
#include "TemporalValue.h"
#include "TextEncoding.h"

namespace stilbrook::tds {

namespace {

BuiltinFunctions& Self(sqlite3_context* c) { return *static_cast<BuiltinFunctions*>(sqlite3_user_data(c)); }

std::string Arg(sqlite3_value* v) {
    auto p = sqlite3_value_text(v);
    return p ? reinterpret_cast<const char*>(p) : "";
}

void ResultText(sqlite3_context* c, const std::string& s) {
    sqlite3_result_text(c, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void Now(sqlite3_context* c, int, sqlite3_value**) { ResultText(c, TemporalValue::NowText(false, 3)); }
void UtcNow(sqlite3_context* c, int, sqlite3_value**) { ResultText(c, TemporalValue::NowText(true, 3)); }
void PreciseNow(sqlite3_context* c, int, sqlite3_value**) { ResultText(c, TemporalValue::NowText(false, 6) + "0"); }

void NewId(sqlite3_context* c, int, sqlite3_value**) {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    uint64_t a = rng(), b = rng();
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) s.push_back('-');
        uint64_t word = i < 16 ? a : b;
        int nibble = static_cast<int>((word >> ((i % 16) * 4)) & 0xF);
        if (i == 12) nibble = 4;
        if (i == 16) nibble = 8 | (nibble & 3);
        s.push_back(hex[nibble]);
    }
    ResultText(c, s);
}

// LEN counts characters, ignoring trailing blanks.
void Len(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    std::string s = Arg(v[0]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t n = 0, pos = 0;
    while (pos < s.size()) {
        TextEncoding::NextCodePoint(s, pos);
        ++n;
    }
    sqlite3_result_int64(c, static_cast<int64_t>(n));
}

void DataLength(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    sqlite3_result_int64(c, sqlite3_value_bytes(v[0]));
}

void Left(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    std::string s = Arg(v[0]);
    int64_t n = sqlite3_value_int64(v[1]);
    size_t pos = 0;
    for (int64_t k = 0; k < n && pos < s.size(); ++k) TextEncoding::NextCodePoint(s, pos);
    ResultText(c, s.substr(0, pos));
}

void Right(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    std::string s = Arg(v[0]);
    std::vector<size_t> starts;
    for (size_t pos = 0; pos < s.size();) {
        starts.push_back(pos);
        TextEncoding::NextCodePoint(s, pos);
    }
    int64_t n = sqlite3_value_int64(v[1]);
    if (n >= static_cast<int64_t>(starts.size())) return ResultText(c, s);
    ResultText(c, n <= 0 ? "" : s.substr(starts[starts.size() - static_cast<size_t>(n)]));
}

void CharIndex(sqlite3_context* c, int argc, sqlite3_value** v) {
    std::string needle = Arg(v[0]), hay = Arg(v[1]);
    int64_t start = argc > 2 ? sqlite3_value_int64(v[2]) - 1 : 0;
    size_t found = hay.find(needle, static_cast<size_t>(start < 0 ? 0 : start));
    sqlite3_result_int64(c, found == std::string::npos ? 0 : static_cast<int64_t>(found) + 1);
}

void Concat(sqlite3_context* c, int argc, sqlite3_value** v) {
    std::string s;
    for (int i = 0; i < argc; ++i) s += Arg(v[i]);
    ResultText(c, s);
}

void ObjectId(sqlite3_context* c, int, sqlite3_value** v) {
    auto id = Self(c).Cat().ResolveObject(Arg(v[0]));
    if (id) sqlite3_result_int64(c, *id);
    else sqlite3_result_null(c);
}

void ObjectName(sqlite3_context* c, int, sqlite3_value** v) {
    auto name = Self(c).Cat().ObjectName(sqlite3_value_int64(v[0]));
    if (name) ResultText(c, *name);
    else sqlite3_result_null(c);
}

void ColumnName(sqlite3_context* c, int, sqlite3_value** v) {
    auto name = Self(c).Cat().ColumnName(sqlite3_value_int64(v[0]), sqlite3_value_int64(v[1]));
    if (name) ResultText(c, *name);
    else sqlite3_result_null(c);
}

void SchemaName(sqlite3_context* c, int argc, sqlite3_value** v) {
    auto name = argc == 0 ? std::optional<std::string>("dbo") : Self(c).Cat().SchemaName(sqlite3_value_int64(v[0]));
    if (name) ResultText(c, *name);
    else sqlite3_result_null(c);
}

void SchemaId(sqlite3_context* c, int argc, sqlite3_value** v) {
    std::string name = argc == 0 ? "dbo" : Arg(v[0]);
    int64_t id = Self(c).Cat().SchemaId(name);
    if (id > 0 && (id <= 4 || !Self(c).Db().FindSchema(name).empty())) sqlite3_result_int64(c, id);
    else sqlite3_result_null(c);
}

void DbName(sqlite3_context* c, int argc, sqlite3_value** v) {
    auto& db = Self(c).Db();
    if (argc == 0) return ResultText(c, db.Name());
    auto names = db.Databases();
    int64_t id = sqlite3_value_int64(v[0]);
    if (id >= 1 && id <= static_cast<int64_t>(names.size())) ResultText(c, names[static_cast<size_t>(id - 1)]);
    else sqlite3_result_null(c);
}

void DbId(sqlite3_context* c, int argc, sqlite3_value** v) {
    auto& db = Self(c).Db();
    std::string name = argc == 0 ? db.Name() : Arg(v[0]);
    auto names = db.Databases();
    for (size_t i = 0; i < names.size(); ++i)
        if (SqlToken::EqualsIgnoreCase(names[i], name)) return sqlite3_result_int64(c, static_cast<int64_t>(i + 1));
    sqlite3_result_null(c);
}

void LoginName(sqlite3_context* c, int, sqlite3_value**) { ResultText(c, Self(c).Login()); }
void UserName(sqlite3_context* c, int, sqlite3_value**) { ResultText(c, "dbo"); }

void ServerProperty(sqlite3_context* c, int, sqlite3_value** v) {
    std::string p = SqlToken::Lower(Arg(v[0]));
    if (p == "productversion") return ResultText(c, "15.0.2000.5");
    if (p == "productlevel") return ResultText(c, "RTM");
    if (p == "edition") return ResultText(c, "Developer Edition (64-bit)");
    if (p == "engineedition") return sqlite3_result_int(c, 3);
    if (p == "servername" || p == "machinename") return ResultText(c, "tds-test-server");
    if (p == "collation") return ResultText(c, "SQL_Latin1_General_CP1_CI_AS");
    sqlite3_result_null(c);
}

void ResultRowversion(sqlite3_context* c, int64_t value) {
    std::string bytes = RowversionClock::Bytes(value);
    sqlite3_result_blob(c, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// Called by the triggers and UPDATE rewrites that maintain rowversion columns.
void NextRowversion(sqlite3_context* c, int, sqlite3_value**) {
    try {
        ResultRowversion(c, Self(c).Db().NextRowversion());
    } catch (const std::exception& e) {
        sqlite3_result_error(c, e.what(), -1);
    }
}

void Dbts(sqlite3_context* c, int, sqlite3_value**) { ResultRowversion(c, Self(c).Db().Dbts()); }
void MinActiveRowversion(sqlite3_context* c, int, sqlite3_value**) {
    ResultRowversion(c, Self(c).Db().MinActiveRowversion());
}

// CAST(x AS bigint) of a binary value reads its bytes as a big-endian number,
// as SQL Server does; other values go on to SQLite's CAST unchanged.
void IntegerOf(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) != SQLITE_BLOB) return sqlite3_result_value(c, v[0]);
    auto bytes = static_cast<const char*>(sqlite3_value_blob(v[0]));
    sqlite3_result_int64(c, RowversionClock::FromBytes({bytes ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(v[0]))}));
}

// CAST(n AS binary(k)) of an integer gives its last k bytes as a bigint,
// big-endian, zero-padded on the left beyond 8; other values go on unchanged.
void BinaryOf(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) != SQLITE_INTEGER) return sqlite3_result_value(c, v[0]);
    int64_t length = sqlite3_value_int64(v[1]);
    if (length < 1 || length > 8000) length = 8;
    std::string bytes = RowversionClock::Bytes(sqlite3_value_int64(v[0]));
    bytes = length <= 8 ? bytes.substr(8 - static_cast<size_t>(length)) : std::string(static_cast<size_t>(length) - 8, '\0') + bytes;
    sqlite3_result_blob(c, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

}  // namespace

void BuiltinFunctions::Register() {
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    static const Fn kFunctions[] = {
        {"getdate", 0, Now, false}, {"current_timestamp", 0, Now, false}, {"getutcdate", 0, UtcNow, false},
        {"sysdatetime", 0, PreciseNow, false}, {"sysutcdatetime", 0, UtcNow, false}, {"newid", 0, NewId, false},
        {"len", 1, Len, true}, {"datalength", 1, DataLength, true}, {"tds_left", 2, Left, true},
        {"tds_right", 2, Right, true}, {"charindex", 2, CharIndex, true}, {"charindex", 3, CharIndex, true},
        {"concat", -1, Concat, true}, {"object_id", 1, ObjectId, false}, {"object_id", 2, ObjectId, false},
        {"object_name", 1, ObjectName, false}, {"col_name", 2, ColumnName, false},
        {"schema_name", 0, SchemaName, false},
        {"schema_name", 1, SchemaName, false}, {"schema_id", 0, SchemaId, false}, {"schema_id", 1, SchemaId, false},
        {"db_name", 0, DbName, false}, {"db_name", 1, DbName, false}, {"db_id", 0, DbId, false},
        {"db_id", 1, DbId, false}, {"suser_sname", 0, LoginName, false}, {"suser_name", 0, LoginName, false},
        {"system_user", 0, LoginName, false}, {"user_name", 0, UserName, false}, {"current_user", 0, UserName, false},
        {"serverproperty", 1, ServerProperty, false}, {"tds_next_rowversion", 0, NextRowversion, false},
        // Deterministic, as the clock table's generated columns require: SQLite
        // may read them once per statement.
        {"tds_dbts", 0, Dbts, true}, {"tds_min_active_rowversion", 0, MinActiveRowversion, true},
        {"tds_integer_of", 1, IntegerOf, true}, {"tds_binary_of", 2, BinaryOf, true},
    };
    for (const auto& f : kFunctions) {
        int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db_.Handle(), f.name, f.args, flags, this, f.fn, nullptr, nullptr, nullptr);
    }
    // @@DBTS and MIN_ACTIVE_ROWVERSION() read this one-row table: varbinary(8)
    // and binary(8), as SQL Server types them.
    db_.Exec(std::string("CREATE TEMP TABLE IF NOT EXISTS ") + SqlTranslator::kClockTable +
             " (k INTEGER, dbts varbinary(8) GENERATED ALWAYS AS (tds_dbts()) VIRTUAL,"
             " min_active binary(8) GENERATED ALWAYS AS (tds_min_active_rowversion()) VIRTUAL);"
             " INSERT INTO temp." + SqlTranslator::kClockTable + " (k) VALUES (1)");
}

}  // namespace stilbrook::tds
