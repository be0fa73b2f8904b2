#include "session/DBTableStruct.h"

#include "log/Log.h"
#include "log/Logger.h"
#include "sqlserver/DBConnection.h"
#include "sqlserver/DBDictionary.h"
#include "sqlserver/DBObjectFactory.h"

namespace stilbrook {

TDBTableStruct::TDBTableStruct(TDBObjectFactory& factory) : factory_(factory) {
    SetDatabaseType(factory.DatabaseType());
}

void TDBTableStruct::FillStruct() {
    TLogger& log = TLog::GetLogger();
    log.Info("TDBTableStruct.FillStruct, DBType: " + DatabaseType());
    TDBDictionary& dictionary = factory_.Dictionary();
    DbTypeByField.clear();
    for (const auto& entry : dictionary.GetFieldTypes(SchemaName, TableName)) {
        auto equals = entry.find('=');
        DbTypeByField.emplace_back(entry.substr(0, equals),
                                   equals == std::string::npos ? "" : entry.substr(equals + 1));
    }
    log.Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + SchemaName + "." + TableName);
    std::string sql = dictionary.GetSelectAllSql(SchemaName, TableName) + " where 1=0";
    FetchFieldNamesAndTypes(sql);
    log.Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& sql) {
    FieldNames.clear();
    MutableFields().clear();
    FieldTypes.clear();
    for (const auto& field : factory_.Connection().FetchFieldDefs(sql)) {
        FieldNames.push_back(field.Name);
        MutableFields().push_back(field.Name);
        FieldTypes.emplace_back(field.Name, field.FieldType);
    }
}

}  // namespace stilbrook
