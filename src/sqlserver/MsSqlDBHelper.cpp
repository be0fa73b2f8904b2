#include "sqlserver/MsSqlDBHelper.h"

#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

/// "[...]" whose inner "]" are all doubled: one whole bracketed name.
bool IsBracketedName(const std::string& name) {
    if (name.size() < 2 || name.front() != '[' || name.back() != ']') return false;
    for (std::size_t i = 1; i + 1 < name.size(); ++i) {
        if (name[i] != ']') continue;
        if (i + 2 >= name.size() || name[i + 1] != ']') return false;
        ++i;
    }
    return true;
}

}  // namespace

std::string TMsSqlDBHelper::QuoteName(const std::string& name) const {
    if (IsBracketedName(name)) return name;
    return "[" + ReplaceAll(name, "]", "]]") + "]";
}

std::string TMsSqlDBHelper::GetDateParamText(const std::string& type, const std::string& name) const {
    return "convert(" + type + ",:" + name + ")";
}

std::string TMsSqlDBHelper::GetDateTimeParamText(const std::string& type, const std::string& name) const {
    return GetDateParamText(type, name);
}

std::string TMsSqlDBHelper::GetTopSql(const std::string& sql, std::int64_t count) const {
    std::size_t at = sql.find("select");
    if (at == std::string::npos) return sql;
    return "select top " + std::to_string(count) + sql.substr(at + 6);
}

}  // namespace stilbrook
