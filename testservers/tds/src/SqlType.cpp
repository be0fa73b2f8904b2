#include "SqlType.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace stilbrook::tds {

namespace {

struct TypeName {
    std::string_view name;
    SqlTypeKind kind;
    int systemTypeId;
};

constexpr std::array<TypeName, 30> kTypes = {{
    {"bit", SqlTypeKind::Bit, 104}, {"tinyint", SqlTypeKind::TinyInt, 48},
    {"smallint", SqlTypeKind::SmallInt, 52}, {"int", SqlTypeKind::Int, 56},
    {"bigint", SqlTypeKind::BigInt, 127}, {"decimal", SqlTypeKind::Decimal, 106},
    {"numeric", SqlTypeKind::Numeric, 108}, {"money", SqlTypeKind::Money, 60},
    {"smallmoney", SqlTypeKind::SmallMoney, 122}, {"float", SqlTypeKind::Float, 62},
    {"real", SqlTypeKind::Real, 59}, {"date", SqlTypeKind::Date, 40},
    {"time", SqlTypeKind::Time, 41}, {"datetime", SqlTypeKind::DateTime, 61},
    {"datetime2", SqlTypeKind::DateTime2, 42}, {"smalldatetime", SqlTypeKind::SmallDateTime, 58},
    {"datetimeoffset", SqlTypeKind::DateTimeOffset, 43}, {"char", SqlTypeKind::Char, 175},
    {"varchar", SqlTypeKind::VarChar, 167}, {"nchar", SqlTypeKind::NChar, 239},
    {"nvarchar", SqlTypeKind::NVarChar, 231}, {"text", SqlTypeKind::Text, 35},
    {"ntext", SqlTypeKind::NText, 99}, {"binary", SqlTypeKind::Binary, 173},
    {"varbinary", SqlTypeKind::VarBinary, 165}, {"image", SqlTypeKind::Image, 34},
    {"uniqueidentifier", SqlTypeKind::UniqueIdentifier, 36}, {"xml", SqlTypeKind::Xml, 241},
    {"sql_variant", SqlTypeKind::SqlVariant, 98}, {"timestamp", SqlTypeKind::Timestamp, 189},
}};

// Other spellings SQL Server accepts for the same types.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kAliases = {{
    {"integer", "int"}, {"double", "float"}, {"dec", "decimal"}, {"character", "char"},
    {"boolean", "bit"}, {"rowversion", "timestamp"},
    {"sysname", "nvarchar"}, {"national", "nchar"},
}};

const TypeName* Find(SqlTypeKind kind) {
    for (const auto& t : kTypes)
        if (t.kind == kind) return &t;
    return nullptr;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits "decimal blob(10,2)" into words and up to two numeric arguments.
struct Pieces {
    std::string first;
    bool max = false;
    int args[2] = {0, 0};
    int argCount = 0;
};

Pieces Split(std::string_view declared) {
    Pieces p;
    std::string s = Lower(declared);
    size_t i = 0;
    auto word = [&] {
        size_t b = i;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
        return s.substr(b, i - b);
    };
    while (i < s.size()) {
        char c = s[i];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::string w = word();
            if (p.first.empty()) p.first = w;
            else if (w == "max") p.max = true;
        } else if (c == '(') {
            ++i;
            while (i < s.size() && s[i] != ')') {
                while (i < s.size() && s[i] == ' ') ++i;
                if (s.compare(i, 3, "max") == 0) {
                    p.max = true;
                    i += 3;
                } else if (p.argCount < 2) {
                    char* end = nullptr;
                    p.args[p.argCount++] = static_cast<int>(std::strtol(s.c_str() + i, &end, 10));
                    i = static_cast<size_t>(end - s.c_str());
                }
                while (i < s.size() && s[i] != ',' && s[i] != ')') ++i;
                if (i < s.size() && s[i] == ',') ++i;
            }
            ++i;
        } else {
            ++i;
        }
    }
    return p;
}

void ApplyDefaults(SqlType& t, const Pieces& p, std::string_view spelled) {
    using K = SqlTypeKind;
    switch (t.kind) {
        case K::Char: case K::VarChar: case K::NChar: case K::NVarChar: case K::Binary: case K::VarBinary:
            t.length = p.max ? SqlType::kMax : p.argCount > 0 ? p.args[0] : 1;
            if (spelled == "sysname") t.length = 128;
            break;
        case K::Timestamp:
            t.length = 8;
            break;
        case K::Decimal: case K::Numeric:
            t.precision = p.argCount > 0 ? p.args[0] : 18;
            t.scale = p.argCount > 1 ? p.args[1] : 0;
            if (t.precision < 1 || t.precision > 38) t.precision = 38;
            if (t.scale < 0 || t.scale > t.precision) t.scale = 0;
            break;
        case K::Time: case K::DateTime2: case K::DateTimeOffset:
            t.scale = p.argCount > 0 ? p.args[0] : 7;
            if (t.scale < 0 || t.scale > 7) t.scale = 7;
            break;
        case K::Float:
            if (p.argCount > 0 && p.args[0] <= 24) t.kind = K::Real;
            break;
        default:
            break;
    }
}

}  // namespace

std::optional<SqlType> SqlType::Parse(std::string_view declared) {
    Pieces p = Split(declared);
    std::string name = p.first;
    std::string spelled = name;
    for (const auto& [alias, target] : kAliases)
        if (name == alias) name = target;
    // "national character varying", "character varying", "double precision"
    std::string lowered = Lower(declared);
    if (lowered.find("varying") != std::string::npos) name = name == "nchar" ? "nvarchar" : "varchar";
    for (const auto& t : kTypes) {
        if (t.name != name) continue;
        SqlType type;
        type.kind = t.kind;
        ApplyDefaults(type, p, spelled);
        return type;
    }
    return std::nullopt;
}

std::string SqlType::Name() const { return std::string(Find(kind)->name); }

std::string SqlType::Declaration() const {
    using K = SqlTypeKind;
    std::string n = Name();
    switch (kind) {
        case K::Char: case K::VarChar: case K::NChar: case K::NVarChar: case K::Binary: case K::VarBinary:
            return n + "(" + (IsMax() ? std::string("max") : std::to_string(length)) + ")";
        case K::Decimal: case K::Numeric:
            return n + "(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
        case K::Time: case K::DateTime2: case K::DateTimeOffset:
            return n + "(" + std::to_string(scale) + ")";
        default:
            return n;
    }
}

bool SqlType::IsCharacter() const {
    return kind == SqlTypeKind::Char || kind == SqlTypeKind::VarChar || kind == SqlTypeKind::Text;
}
bool SqlType::IsUnicode() const {
    return kind == SqlTypeKind::NChar || kind == SqlTypeKind::NVarChar || kind == SqlTypeKind::NText ||
           kind == SqlTypeKind::Xml;
}
bool SqlType::IsBinary() const {
    return kind == SqlTypeKind::Binary || kind == SqlTypeKind::VarBinary || kind == SqlTypeKind::Image ||
           kind == SqlTypeKind::Timestamp;
}
bool SqlType::IsExactNumeric() const {
    return kind == SqlTypeKind::Decimal || kind == SqlTypeKind::Numeric || kind == SqlTypeKind::Money ||
           kind == SqlTypeKind::SmallMoney;
}

bool SqlType::IsTemporal() const {
    using K = SqlTypeKind;
    return kind == K::Date || kind == K::Time || kind == K::DateTime || kind == K::DateTime2 ||
           kind == K::SmallDateTime || kind == K::DateTimeOffset;
}

const char* SqlType::StorageClass() const {
    using K = SqlTypeKind;
    switch (kind) {
        case K::Bit: case K::TinyInt: case K::SmallInt: case K::Int: case K::BigInt: return "INTEGER";
        case K::Float: case K::Real: return "REAL";
        case K::Decimal: case K::Numeric: case K::Money: case K::SmallMoney: case K::SqlVariant: return "NUMERIC";
        case K::Binary: case K::VarBinary: case K::Image: case K::Timestamp: return "BLOB";
        default: return "TEXT";  // strings, dates and times, uniqueidentifier, xml
    }
}

int SqlType::SystemTypeId() const { return Find(kind)->systemTypeId; }

namespace {
int TimeBytes(int scale) { return scale <= 2 ? 3 : scale <= 4 ? 4 : 5; }
int DecimalBytes(int precision) { return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17; }
}  // namespace

int SqlType::MaxLength() const {
    using K = SqlTypeKind;
    switch (kind) {
        case K::Bit: case K::TinyInt: return 1;
        case K::SmallInt: return 2;
        case K::Int: case K::SmallMoney: case K::Real: case K::SmallDateTime: return 4;
        case K::BigInt: case K::Money: case K::Float: case K::DateTime: case K::Timestamp: return 8;
        case K::Decimal: case K::Numeric: return DecimalBytes(precision);
        case K::Date: return 3;
        case K::Time: return TimeBytes(scale);
        case K::DateTime2: return TimeBytes(scale) + 3;
        case K::DateTimeOffset: return TimeBytes(scale) + 5;
        case K::Char: case K::VarChar: case K::Binary: case K::VarBinary: return IsMax() ? -1 : length;
        case K::NChar: case K::NVarChar: return IsMax() ? -1 : 2 * length;
        case K::Text: case K::NText: case K::Image: return 16;
        case K::UniqueIdentifier: return 16;
        case K::Xml: return -1;
        case K::SqlVariant: return 8016;
    }
    return 0;
}

int SqlType::CatalogPrecision() const {
    using K = SqlTypeKind;
    switch (kind) {
        case K::Bit: return 1;
        case K::TinyInt: return 3;
        case K::SmallInt: return 5;
        case K::Int: return 10;
        case K::BigInt: return 19;
        case K::Decimal: case K::Numeric: return precision;
        case K::Money: return 19;
        case K::SmallMoney: return 10;
        case K::Float: return 53;
        case K::Real: return 24;
        case K::Date: return 10;
        case K::Time: return scale == 0 ? 8 : 9 + scale;
        case K::DateTime: return 23;
        case K::DateTime2: return scale == 0 ? 19 : 20 + scale;
        case K::SmallDateTime: return 16;
        case K::DateTimeOffset: return scale == 0 ? 26 : 27 + scale;
        default: return 0;
    }
}

int SqlType::CatalogScale() const {
    using K = SqlTypeKind;
    switch (kind) {
        case K::Decimal: case K::Numeric: case K::Time: case K::DateTime2: case K::DateTimeOffset: return scale;
        case K::Money: case K::SmallMoney: return 4;
        case K::DateTime: return 3;
        default: return 0;
    }
}

std::optional<int> SqlType::CharacterMaximumLength() const {
    using K = SqlTypeKind;
    switch (kind) {
        case K::Char: case K::VarChar: case K::NChar: case K::NVarChar: case K::Binary: case K::VarBinary:
            return IsMax() ? -1 : length;
        case K::Text: case K::Image: return 2147483647;
        case K::NText: return 1073741823;
        case K::Xml: return -1;
        default: return std::nullopt;
    }
}

std::optional<int> SqlType::NumericPrecision() const {
    using K = SqlTypeKind;
    switch (kind) {
        case K::TinyInt: case K::SmallInt: case K::Int: case K::BigInt: case K::Decimal: case K::Numeric:
        case K::Money: case K::SmallMoney: case K::Float: case K::Real:
            return CatalogPrecision();
        default: return std::nullopt;
    }
}

std::optional<int> SqlType::NumericScale() const {
    using K = SqlTypeKind;
    switch (kind) {
        case K::TinyInt: case K::SmallInt: case K::Int: case K::BigInt: case K::Decimal: case K::Numeric:
        case K::Money: case K::SmallMoney:
            return CatalogScale();
        default: return std::nullopt;
    }
}

std::optional<int> SqlType::DatetimePrecision() const {
    using K = SqlTypeKind;
    switch (kind) {
        case K::Date: return 0;
        case K::SmallDateTime: return 0;
        case K::DateTime: return 3;
        case K::Time: case K::DateTime2: case K::DateTimeOffset: return scale;
        default: return std::nullopt;
    }
}

}  // namespace stilbrook::tds
