#include "engine/TableStruct.h"

#include "parsing/DatabaseDateParsers.h"
#include "parsing/DateFormatParser.h"

namespace stilbrook {

namespace {

const std::string* FindValue(const TTableStruct::NameValueList& list, const std::string& name) {
    for (const auto& [key, value] : list) {
        if (key == name) return &value;
    }
    return nullptr;
}

}  // namespace

TTableStruct::TTableStruct() = default;

TTableStruct::~TTableStruct() = default;

void TTableStruct::SetDatabaseType(const std::string& name) {
    if (name == databaseType_) return;
    databaseType_ = name;
    dateParser_.reset();
}

TDateFormatParser& TTableStruct::DateParser() {
    if (!dateParser_) {
        dateParser_ = databaseType_.empty()
                          ? std::make_unique<TDateFormatParser>()
                          : TDatabaseDateParsers::Create(databaseType_);
    }
    return *dateParser_;
}

void TTableStruct::Clear() {
    SchemaName.clear();
    TableName.clear();
    Mode = "Replace";
    FieldNames.clear();
    DbTypeByField.clear();
    FieldTypes.clear();
    fields_.clear();
}

std::vector<std::string> TTableStruct::GetFieldTypeList() const {
    std::vector<std::string> lines;
    for (const auto& field : fields_) {
        const std::string* type = FindValue(FieldTypes, field);
        lines.push_back(field + "=" + (type ? *type : std::string()));
    }
    return lines;
}

std::vector<std::string> TTableStruct::GetDbTypeList() const {
    std::vector<std::string> lines;
    for (const auto& [field, type] : DbTypeByField) lines.push_back(field + "=" + type);
    return lines;
}

}  // namespace stilbrook
