#include "ResultSetWriter.h"

#include <cctype>

#include "SqlError.h"
#include "SqlToken.h"
#include "TokenWriter.h"

namespace stilbrook::tds {

namespace {

constexpr uint8_t kTokenColMetadata = 0x81, kTokenRow = 0xD1, kTokenNbcRow = 0xD2;
constexpr uint16_t kFlagNullable = 0x0001, kFlagUpdatableUnknown = 0x0008;
constexpr int kDefaultTextLength = 4000;

SqlType Make(SqlTypeKind kind, int length = 0) {
    SqlType t;
    t.kind = kind;
    t.length = length;
    return t;
}

// SQLite names an unaliased expression column after its text; SQL Server
// leaves such columns unnamed.
bool LooksLikeExpression(const std::string& name) {
    if (name.empty()) return false;
    auto first = static_cast<unsigned char>(name[0]);
    if (std::isdigit(first) || first == '\'' || first == '@' || first == '-' || first == '(') return true;
    return name.find_first_of("()+*/%=<>|'") != std::string::npos;
}

}  // namespace

SqlType ResultSetWriter::ChooseType(sqlite3_stmt* stmt, int column, bool haveRow) const {
    if (const char* declared = sqlite3_column_decltype(stmt, column)) {
        if (auto t = SqlType::Parse(declared)) return *t;
    }
    const char* name = sqlite3_column_name(stmt, column);
    if (name && name[0] == '@' && variableType_) {
        if (auto t = variableType_(name)) return *t;
    }
    if (!haveRow) return Make(SqlTypeKind::NVarChar, kDefaultTextLength);
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER: {
            // SQL Server types integer literals and COUNT(*) as int.
            sqlite3_int64 v = sqlite3_column_int64(stmt, column);
            return Make(v >= INT32_MIN && v <= INT32_MAX ? SqlTypeKind::Int : SqlTypeKind::BigInt);
        }
        case SQLITE_FLOAT: return Make(SqlTypeKind::Float);
        case SQLITE_BLOB:
            return Make(SqlTypeKind::VarBinary, sqlite3_column_bytes(stmt, column) > 8000 ? SqlType::kMax : 8000);
        default:
            return Make(SqlTypeKind::NVarChar,
                        sqlite3_column_bytes(stmt, column) > kDefaultTextLength ? SqlType::kMax : kDefaultTextLength);
    }
}

std::string ResultSetWriter::ColumnName(sqlite3_stmt* stmt, int column) {
    const char* name = sqlite3_column_name(stmt, column);
    std::string n = name ? name : "";
    if (!sqlite3_column_origin_name(stmt, column) && LooksLikeExpression(n)) return "";
    // A scalar subquery has the origin of the column it selects, but no name
    // either (it is also how @@DBTS and MIN_ACTIVE_ROWVERSION() are read).
    if (n.size() > 7 && n[0] == '(' && SqlToken::EqualsIgnoreCase(std::string_view(n).substr(1, 6), "select")) return "";
    return n;
}

void ResultSetWriter::WriteMetadata(sqlite3_stmt* stmt, bool haveRow) {
    int count = sqlite3_column_count(stmt);
    codecs_.clear();
    TdsBuffer& out = response_.Tokens();
    TokenWriter writer(out);
    out.U8(kTokenColMetadata);
    out.U16(static_cast<uint16_t>(count));
    for (int i = 0; i < count; ++i) {
        codecs_.emplace_back(ChooseType(stmt, i, haveRow));
        out.U32(codecs_.back().UserType());
        out.U16(kFlagNullable | kFlagUpdatableUnknown);
        codecs_.back().WriteTypeInfo(out);
        writer.BVarChar(ColumnName(stmt, i));
    }
}

void ResultSetWriter::WriteRow(sqlite3_stmt* stmt) {
    TdsBuffer& out = response_.Tokens();
    size_t start = out.Size();
    const int count = static_cast<int>(codecs_.size());
    bool anyNull = false;
    for (int i = 0; i < count && !anyNull; ++i) anyNull = sqlite3_column_type(stmt, i) == SQLITE_NULL;
    try {
        if (!anyNull) {
            out.U8(kTokenRow);
            for (int i = 0; i < count; ++i) codecs_[i].WriteValue(out, sqlite3_column_value(stmt, i));
            return;
        }
        // NBCROW: a null bitmap, then only the non-null values.
        out.U8(kTokenNbcRow);
        size_t bitmap = out.Size();
        out.Zeros(static_cast<size_t>((count + 7) / 8));
        for (int i = 0; i < count; ++i) {
            sqlite3_value* v = sqlite3_column_value(stmt, i);
            if (sqlite3_value_type(v) == SQLITE_NULL) out.Raw()[bitmap + i / 8] |= static_cast<char>(1 << (i % 8));
            else codecs_[i].WriteValue(out, v);
        }
    } catch (...) {
        out.Truncate(start);  // never send half a row
        throw;
    }
}

void ResultSetWriter::Stream(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw SqlError::FromSqlite(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    WriteMetadata(stmt, rc == SQLITE_ROW);
    uint64_t rows = 0;
    while (rc == SQLITE_ROW) {
        WriteRow(stmt);
        ++rows;
        if (response_.FlushAndCheckCancel()) return;
        rc = sqlite3_step(stmt);
    }
    if (rc != SQLITE_DONE) throw SqlError::FromSqlite(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    response_.Done(kDoneCount, kCmdSelect, rows);
}

}  // namespace stilbrook::tds
