#include "sqlserver/MsSqlDBDictionary.h"

#include "log/Log.h"
#include "log/Logger.h"
#include "sqlserver/MsSqlDBLogonOption.h"
#include "sqlserver/TableInfo.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniQuery.h"

namespace stilbrook {

namespace {

std::string Field(const TUniQuery& row, const char* name) {
    return std::string(row.AsText(row.FieldIndex(name)));
}

/// A foreign key as its rows are read, and which of the table's lists it belongs to.
struct TKeyRows {
    TForeignKey Key;
    bool Held = false;
    bool Referenced = false;
};

}  // namespace

std::string TMsSqlDBDictionary::GetConnectionName() const {
    return TMsSqlDBLogonOption().GetDisplayName(Connection());
}

std::vector<std::string> TMsSqlDBDictionary::GetSchemas() {
    return ReadColumn("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'",
                      "SCHEMA_NAME");
}

std::string TMsSqlDBDictionary::ColumnsWhere(const std::string& schema, const std::string& table) const {
    return " FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=" + Literal(schema) +
           " and TABLE_NAME =" + Literal(table);
}

std::string TMsSqlDBDictionary::ObjectWhere(const std::string& schema, const std::string& table) const {
    return " and s.name=" + Literal(schema) + " and o.name=" + Literal(table);
}

std::vector<std::string> TMsSqlDBDictionary::GetFieldTypes(const std::string& schema, const std::string& table) {
    std::vector<std::string> entries;
    ForEachRow("SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH" +
                   ColumnsWhere(schema, table),
               [&](const TUniQuery& row) {
                   entries.push_back(Field(row, "COLUMN_NAME") + "=" +
                                     TypeText(Field(row, "DATA_TYPE"), Field(row, "NUMERIC_PRECISION"),
                                              Field(row, "NUMERIC_SCALE"),
                                              Field(row, "CHARACTER_MAXIMUM_LENGTH"), false));
               });
    return entries;
}

std::unique_ptr<TTableInfo> TMsSqlDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
    TLog::GetLogger().Info("TMsSqlDBDictionary.GetTableInfo: " + schema + "." + table);
    if (GetServerVersion() == 2000) return TUniDBDictionary::GetTableInfo(schema, table);
    auto info = std::make_unique<TTableInfo>();
    info->SchemaName = schema;
    info->TableName = table;
    ReadColumns(*info);
    ReadKeysAndIndexes(*info);
    ReadIdentity(*info);
    return info;
}

void TMsSqlDBDictionary::ReadColumns(TTableInfo& info) {
    ForEachRow("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE, "
               "CHARACTER_MAXIMUM_LENGTH" +
                   ColumnsWhere(info.SchemaName, info.TableName),
               [&](const TUniQuery& row) {
                   std::string name = Field(row, "COLUMN_NAME");
                   info.Columns.push_back(name);
                   info.ColumnTypes.SetValue(
                       name, TypeText(Field(row, "DATA_TYPE"), Field(row, "NUMERIC_PRECISION"),
                                      Field(row, "NUMERIC_SCALE"), Field(row, "CHARACTER_MAXIMUM_LENGTH"), true));
                   info.ColumnRequired.SetValue(name, Field(row, "IS_NULLABLE") == "NO" ? "-1" : "0");
                   info.Defaults.SetValue(name, Field(row, "COLUMN_DEFAULT"));
               });
}

void TMsSqlDBDictionary::ReadKeysAndIndexes(TTableInfo& info) {
    ForEachRow("select i.is_unique,i.is_primary_key, i.type as IndexType, i.name as IndexName, o.name as TableName,  "
               "co.[name] as ColumnName from sys.indexes i  join sys.objects o on i.object_id = o.object_id "
               "join sys.schemas s on s.schema_id = o.schema_id join sys.index_columns ic on ic.object_id = "
               "i.object_id  and ic.index_id = i.index_id join sys.columns co on co.object_id = i.object_id  "
               "and co.column_id = ic.column_id where ic.is_included_column = 0" +
                   ObjectWhere(info.SchemaName, info.TableName) + " order by i.index_id, ic.key_ordinal",
               [&](const TUniQuery& row) {
                   std::string column = Field(row, "ColumnName");
                   if (Field(row, "is_primary_key") == "true") {
                       info.PrimaryKey.SetValue(column, TTableInfo::kMarked);
                       // 1: the rows are stored in the key's order.
                       info.PrimaryKeyClustered = Field(row, "IndexType") == "1";
                       return;
                   }
                   std::string index = Field(row, "IndexName");
                   info.AddIndexColumn(index, column);
                   info.IndexKinds.SetValue(index, Field(row, "is_unique") == "true" ? TTableInfo::kUnique
                                                                                    : TTableInfo::kNonUnique);
               });
}

void TMsSqlDBDictionary::ReadIdentity(TTableInfo& info) {
    ForEachRow("select c.name as column_name from sys.objects o inner join sys.columns c on o.object_id = "
               "c.object_id join sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1" +
                   ObjectWhere(info.SchemaName, info.TableName),
               [&](const TUniQuery& row) { info.Identity.SetValue(Field(row, "column_name"), TTableInfo::kMarked); });
}

std::string TMsSqlDBDictionary::ForeignKeysSql(const std::string& schema, const std::string& table) const {
    std::string held = "(ps.name=" + Literal(schema) + " and pt.name=" + Literal(table) + ")";
    std::string referenced = "(rs.name=" + Literal(schema) + " and rt.name=" + Literal(table) + ")";
    // The server compares the names, by its own collation, for both lists.
    return "select fk.name as KeyName, ps.name as ParentSchema, pt.name as ParentTable, pc.name as ParentColumn, "
           "rs.name as ReferencedSchema, rt.name as ReferencedTable, rc.name as ReferencedColumn, "
           "case when " + held + " then 1 else 0 end as IsHeld, "
           "case when " + referenced + " then 1 else 0 end as IsReferenced "
           "from sys.foreign_keys fk "
           "join sys.foreign_key_columns fkc on fkc.constraint_object_id = fk.object_id "
           "join sys.objects pt on pt.object_id = fk.parent_object_id "
           "join sys.schemas ps on ps.schema_id = pt.schema_id "
           "join sys.columns pc on pc.object_id = fkc.parent_object_id and pc.column_id = fkc.parent_column_id "
           "join sys.objects rt on rt.object_id = fk.referenced_object_id "
           "join sys.schemas rs on rs.schema_id = rt.schema_id "
           "join sys.columns rc on rc.object_id = fkc.referenced_object_id and rc.column_id = fkc.referenced_column_id "
           "where " + held + " or " + referenced + " order by ps.name, fk.name, fkc.constraint_column_id";
}

TDBDictionary::TTableForeignKeys TMsSqlDBDictionary::GetForeignKeys(const std::string& schema,
                                                                    const std::string& table) {
    // One row per key column; a key's rows come together, in constraint order.
    std::vector<TKeyRows> keys;
    ForEachRow(ForeignKeysSql(schema, table), [&](const TUniQuery& row) {
        std::string name = Field(row, "KeyName"), parentSchema = Field(row, "ParentSchema");
        if (keys.empty() || keys.back().Key.Name != name || keys.back().Key.Schema != parentSchema) {
            TKeyRows next;
            next.Key = {name, parentSchema, Field(row, "ParentTable"), {}, Field(row, "ReferencedSchema"),
                        Field(row, "ReferencedTable"), {}};
            next.Held = Field(row, "IsHeld") == "1";
            next.Referenced = Field(row, "IsReferenced") == "1";
            keys.push_back(std::move(next));
        }
        keys.back().Key.Columns.push_back(Field(row, "ParentColumn"));
        keys.back().Key.ReferencedColumns.push_back(Field(row, "ReferencedColumn"));
    });
    TTableForeignKeys result;
    for (const auto& rows : keys) {
        if (rows.Held) result.Held.push_back(rows.Key);
        if (rows.Referenced) result.Referencing.push_back(rows.Key);
    }
    return result;
}

}  // namespace stilbrook
