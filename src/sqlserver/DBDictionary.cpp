#include "sqlserver/DBDictionary.h"

#include "platform/Exceptions.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/TableInfo.h"

namespace stilbrook {

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
    auto info = std::make_unique<TTableInfo>();
    info->SchemaName = schema;
    info->TableName = table;
    for (const auto& entry : GetFieldTypes(schema, table)) {
        std::size_t equals = entry.find('=');
        std::string name = entry.substr(0, equals);
        info->Columns.push_back(name);
        info->ColumnTypes.SetValue(name, equals == std::string::npos ? "" : entry.substr(equals + 1));
        info->ColumnRequired.SetValue(name, "0");
    }
    GetIndexes(schema, table, *info);
    AfterTableInfo(*info);
    return info;
}

TDBDictionary::TFirstValue TDBDictionary::ReadFirstValue(const std::string& sql) {
    throw EStilbrook("This source cannot run \"" + sql + "\".");
}

std::vector<std::string> TDBDictionary::ReadFirstColumn(const std::string& sql) {
    throw EStilbrook("This source cannot run \"" + sql + "\".");
}

std::vector<TDBDictionary::TColumnType> TDBDictionary::ReadColumnTypes(const std::string& sql) {
    throw EStilbrook("This source cannot run \"" + sql + "\".");
}

std::vector<std::string> TDBDictionary::GetUniqueColumns(const std::string& schema, const std::string& table) {
    TTableInfo info;
    info.SchemaName = schema;
    info.TableName = table;
    GetIndexes(schema, table, info);
    return info.UniqueColumns();
}

std::string TDBDictionary::GetDropTableSql(const std::string& schema, const std::string& table) const {
    return "drop table " + GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetQualifiedName(const std::string& schema, const std::string& table) const {
    return Helper().QualifiedName(schema, table);
}

std::string TDBDictionary::GetSelectAllSql(const std::string& schema,
                                           const std::string& table) const {
    return "select * from " + GetQualifiedName(schema, table);
}

}  // namespace stilbrook
