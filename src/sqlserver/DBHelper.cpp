#include "sqlserver/DBHelper.h"

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

std::string TDBHelper::QuoteString(const std::string& text) const { return ReplaceAll(text, "'", "''"); }

std::string TDBHelper::GetDateParamText(const std::string&, const std::string& name) const { return ":" + name; }

std::string TDBHelper::GetDateTimeParamText(const std::string&, const std::string& name) const {
    return ":" + name;
}

std::string TDBHelper::GetStringToDateFunction() const {
    if (NeedsStringToDateFunction()) {
        throw EStilbrook("Class: " + ClassName() + " Should implement GetStringToDateFunction");
    }
    return {};
}

bool TDBHelper::CanUseRecordCount(const TDBConnection&, const std::string&) const { return true; }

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
