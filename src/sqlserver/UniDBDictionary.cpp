#include "sqlserver/UniDBDictionary.h"

#include "base/RttiUtil.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/TableInfo.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniQuery.h"

namespace stilbrook {

namespace {

std::string Field(const TUniQuery& row, const char* name) {
    return std::string(row.AsText(row.FieldIndex(name)));
}

}  // namespace

TUniDBDictionary::TUniDBDictionary() = default;
TUniDBDictionary::~TUniDBDictionary() = default;

void TUniDBDictionary::SetConnection(TUniConnection& connection) {
    connection_ = &connection;
    std::string kind = TDBConvertObjectFactory::ShortDatabaseName(connection.ProviderName());
    helper_ = TRttiUtil::CreateAs<TDBHelper>(TRttiUtil::QualifiedName(kind + "DBHelper"), "TDBHelper");
}

TUniConnection& TUniDBDictionary::Connection() const {
    if (connection_ == nullptr) throw EStilbrook("The dictionary has no connection.");
    return *connection_;
}

std::string TUniDBDictionary::GetProviderName() const { return Connection().ProviderName(); }

bool TUniDBDictionary::IsServerDatabase() const {
    std::string provider = LowerCase(GetProviderName());
    return provider != "access" && provider != "sqlite" && provider != "dbf";
}

const TDBHelper& TUniDBDictionary::Helper() const {
    if (!helper_) throw EStilbrook("The dictionary has no connection.");
    return *helper_;
}

std::string TUniDBDictionary::Literal(const std::string& text) const {
    return "'" + Helper().QuoteString(text) + "'";
}

void TUniDBDictionary::ForEachRow(const std::string& sql, const std::function<void(const TUniQuery&)>& action) {
    TUniQuery query(Connection());
    query.SQL = sql;
    query.Open();
    for (; query.Active() && !query.Eof(); query.Next()) action(query);
}

TDBDictionary::TFirstValue TUniDBDictionary::ReadFirstValue(const std::string& sql) {
    TUniQuery query(Connection());
    query.SQL = sql;
    query.Open();
    TFirstValue first;
    if (!query.Active() || query.FieldCount() < 1) throw EStilbrook("\"" + sql + "\" gave no result.");
    first.ServerType = query.FieldServerType(0);
    if (!query.Eof() && !query.IsNull(0)) {
        std::string fuller = query.FullerText(0);
        first.Value = fuller.empty() ? std::string(query.AsText(0)) : fuller;
    }
    return first;
}

std::vector<std::string> TUniDBDictionary::ReadFirstColumn(const std::string& sql) {
    TUniQuery query(Connection());
    query.SQL = sql;
    query.Open();
    std::vector<std::string> values;
    for (; query.Active() && !query.Eof(); query.Next()) {
        if (query.FieldCount() < 1 || query.IsNull(0)) continue;
        std::string fuller = query.FullerText(0);
        values.push_back(fuller.empty() ? std::string(query.AsText(0)) : fuller);
    }
    return values;
}

std::vector<TDBDictionary::TColumnType> TUniDBDictionary::ReadColumnTypes(const std::string& sql) {
    TUniQuery query(Connection());
    query.SQL = sql;
    query.Open();
    std::vector<TColumnType> columns;
    for (int i = 0; i < query.FieldCount(); ++i) columns.push_back({query.FieldName(i), query.FieldServerType(i)});
    return columns;
}

std::vector<std::string> TUniDBDictionary::ReadColumn(const std::string& sql, const std::string& field) {
    std::vector<std::string> values;
    ForEachRow(sql, [&](const TUniQuery& row) { values.push_back(Field(row, field.c_str())); });
    return values;
}

std::vector<std::string> TUniDBDictionary::GetTableNames(const std::string& schema, const std::string& type) {
    return ReadColumn("select TABLE_NAME from INFORMATION_SCHEMA.TABLES where TABLE_CATALOG=" +
                          Literal(Connection().DatabaseName()) + " and TABLE_SCHEMA=" +
                          Literal(NormalizeName(schema)) + " and TABLE_TYPE=" + Literal(type),
                      "TABLE_NAME");
}

std::vector<std::string> TUniDBDictionary::GetTables(const std::string& schema) {
    return GetTableNames(schema, "BASE TABLE");
}

std::vector<std::string> TUniDBDictionary::GetViews(const std::string& schema) {
    return GetTableNames(schema, "VIEW");
}

std::unique_ptr<TTableInfo> TUniDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
    TLog::GetLogger().Info("TDBDictionary.GetTableInfo: " + schema + "." + table);
    auto info = std::make_unique<TTableInfo>();
    info->SchemaName = schema;
    info->TableName = table;
    ForEachRow("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE, "
               "CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=" +
                   Literal(schema) + " and TABLE_NAME =" + Literal(table) + " ORDER BY ORDINAL_POSITION",
               [&](const TUniQuery& row) {
                   std::string name = Field(row, "COLUMN_NAME");
                   info->Columns.push_back(name);
                   info->ColumnTypes.SetValue(
                       name, TypeText(Field(row, "DATA_TYPE"), Field(row, "NUMERIC_PRECISION"),
                                      Field(row, "NUMERIC_SCALE"), Field(row, "CHARACTER_MAXIMUM_LENGTH"), false));
                   info->ColumnRequired.SetValue(name, Field(row, "IS_NULLABLE") == "NO" ? "-1" : "0");
                   info->Defaults.SetValue(name, Field(row, "COLUMN_DEFAULT"));
               });
    GetIndexes(schema, table, *info);
    AfterTableInfo(*info);
    return info;
}

void TUniDBDictionary::GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
    ForEachRow("select i.name as INDEX_NAME, i.is_unique as IS_UNIQUE, co.name as COLUMN_NAME from sys.indexes i "
               "join sys.objects o on i.object_id = o.object_id join sys.schemas s on s.schema_id = o.schema_id "
               "join sys.index_columns ic on ic.object_id = i.object_id and ic.index_id = i.index_id "
               "join sys.columns co on co.object_id = i.object_id and co.column_id = ic.column_id "
               "where ic.is_included_column = 0 and s.name=" +
                   Literal(schema) + " and o.name=" + Literal(table) +
                   " order by i.index_id, ic.key_ordinal",
               [&](const TUniQuery& row) {
                   std::string index = Field(row, "INDEX_NAME");
                   info.AddIndexColumn(index, Field(row, "COLUMN_NAME"));
                   info.IndexKinds.SetValue(index, Field(row, "IS_UNIQUE") == "true" ? TTableInfo::kUnique
                                                                                    : TTableInfo::kNonUnique);
               });
}

int TUniDBDictionary::GetServerVersion() {
    std::vector<std::string> answer;
    ForEachRow("select @@version", [&](const TUniQuery& row) { answer.emplace_back(row.AsText(0)); });
    return answer.empty() ? 0 : ParseServerVersion(answer.front());
}

int TUniDBDictionary::ParseServerVersion(const std::string& text) {
    const std::string product = "Microsoft SQL Server";
    std::size_t start = text.find(product);
    if (start == std::string::npos) return 0;
    start += product.size();
    std::size_t dash = text.find('-', start);
    long long version = 0;
    std::string number = Trim(text.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
    if (!TryParseInt64(number, version)) return 0;
    return static_cast<int>(version);
}

std::vector<std::string> TUniDBDictionary::GetDatabases() {
    return ReadColumn("SELECT name AS DATABASENAME FROM master.dbo.sysdatabases", "DATABASENAME");
}

std::string TUniDBDictionary::TypeText(const std::string& dataType, const std::string& precision,
                                       const std::string& scale, const std::string& length, bool anyDecimal) {
    std::string type = LowerCase(dataType);
    bool isDecimal = type == "decimal" || type == "numeric" ||
                     (anyDecimal && (type.find("decimal") != std::string::npos ||
                                     type.find("numeric") != std::string::npos));
    if (isDecimal) return dataType + "(" + precision + "," + scale + ")";
    if (type == "varchar" || type == "nvarchar" || type == "varbinary" || type == "varchar2" ||
        type == "nvarchar2" || type == "vargraphic") {
        return dataType + "(" + (length == "-1" ? "MAX" : length) + ")";
    }
    if (type != "char" && type != "nchar") return dataType;
    return dataType + "(" + length + ")";
}

}  // namespace stilbrook
