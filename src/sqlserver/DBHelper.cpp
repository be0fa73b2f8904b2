#include "sqlserver/DBHelper.h"

#include "platform/TextUtil.h"

namespace stilbrook {

std::string TDBHelper::QualifiedName(const std::string& schema, const std::string& name) const {
    std::string trimmedSchema = Trim(schema);
    std::string result = QuoteName(Trim(name));
    if (trimmedSchema.empty()) return result;
    return QuoteName(trimmedSchema) + "." + result;
}

std::string TDBHelper::ColumnList(const std::vector<std::string>& names) const {
    std::string result;
    for (const auto& name : names) {
        if (!result.empty()) result += ",";
        result += QuoteName(name);
    }
    return result;
}

}  // namespace stilbrook
