#include "session/TableSourceOptions.h"

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/TextUtil.h"
#include "session/DBTableStruct.h"
#include "session/SourceSchemaOptions.h"
#include "session/SourceTableOptions.h"
#include "sqlserver/DBConnection.h"
#include "sqlserver/DBDictionary.h"
#include "sqlserver/TableInfo.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/DBObjectFactory.h"
#include "sqlserver/DBReader.h"

namespace stilbrook {

TTableSourceOptions::TTableSourceOptions()
    : schemaOptions_(std::make_unique<TSourceSchemaOptions>()),
      tableOptions_(std::make_unique<TSourceTableOptions>()) {}

void TTableSourceOptions::SetServices(const TSessionServices& services) {
    TSourceOptions::SetServices(services);
    schemaOptions_->SetServices(services);
    if (tableOptions_->Schema.empty()) tableOptions_->Schema = schemaOptions_->Schema;
}

const TDBHelper& TTableSourceOptions::Helper() const {
    // Raises when the model was never handed its servers, rather than
    // quoting names no source will read.
    if (!helper_) helper_ = Services().Database().NewHelper();
    return *helper_;
}

TTableSourceOptions::~TTableSourceOptions() = default;

const std::string& TTableSourceOptions::Schema() const { return schemaOptions_->Schema; }

const std::string& TTableSourceOptions::Table() const { return tableOptions_->Table; }

void TTableSourceOptions::SetSchema(const std::string& schema) {
    schemaOptions_->Schema = schema;
    tableOptions_->Schema = schema;
}

void TTableSourceOptions::SaveTo(TIniFile& ini, const std::string& section) {
    TSourceOptions::SaveTo(ini, section);
    schemaOptions_->SaveTo(ini, section);
    tableOptions_->SaveTo(ini, section);
}

void TTableSourceOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    TSourceOptions::LoadFrom(ini, section);
    schemaOptions_->LoadFrom(ini, section);
    tableOptions_->LoadFrom(ini, section);
    tableOptions_->Schema = schemaOptions_->Schema;
    tableOptions_->ShowViews = schemaOptions_->ShowViews;
    LoadLegacyFieldList(ini, section);
}

void TTableSourceOptions::LoadLegacyFieldList(const TIniFile& ini, const std::string& section) {
    if (LowerCase(section) != "unload" || !SelectedNames.empty()) return;
    std::string fields = ini.ReadString(section, "SelectedFields", "");
    if (fields.empty()) {
        fields = ini.ReadString(section, "UnloadFields", "");
        LegacyFieldList = true;
    }
    for (const auto& name : Split(fields, ',')) {
        std::string trimmed = Trim(name);
        if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"') {
            trimmed = trimmed.substr(1, trimmed.size() - 2);
        }
        SelectedNames.push_back(trimmed);
    }
}

bool TTableSourceOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TTableSourceOptions*>(&other);
    return that != nullptr && schemaOptions_->Equals(*that->schemaOptions_) &&
           tableOptions_->Equals(*that->tableOptions_) && TSourceOptions::Equals(other);
}

std::string TTableSourceOptions::GetDescription() const {
    std::string text = TSourceOptions::GetDescription();
    text += LinesUnderHeading("Source Field Type:", TableStruct().GetFieldTypeList());
    text += LinesUnderHeading("Source Field DB Type:", TableStruct().GetDbTypeList());
    return text;
}

std::unique_ptr<TTableStruct> TTableSourceOptions::CreateTableStruct() const {
    return std::make_unique<TDBTableStruct>(Services().Database());
}

TDataReader& TTableSourceOptions::DataReader() { return EnsureReader(); }

void TTableSourceOptions::CreateReader() {
    dbReader_ = Services().Readers().CreateDataReader();
    SetReader(dbReader_.get());
}

std::string TTableSourceOptions::QualifiedTableName() const {
    return Helper().QualifiedName(Schema(), Table());
}

void TTableSourceOptions::PrepareTableReader(const std::string& sql) {
    // An empty name would reach SQL Server as "[dbo].[]", whose answer
    // names no table at all.
    if (Trim(Table()).empty()) throw EStilbrook("the session names no source table");
    EnsureReader();
    dbReader_->SetSourceKind("Table");
    dbReader_->SetSchemaName(Schema());
    dbReader_->SetTableName(Table());
    dbReader_->SetSqlText(sql);
}

void TTableSourceOptions::PrepareSampleReader() {
    PrepareTableReader("select * from " + QualifiedTableName());
}

void TTableSourceOptions::PrepareReader() { PrepareTableReader(GetSelectSql()); }

std::string TTableSourceOptions::GetSelectSql() const {
    std::string sql = "select " + Helper().ColumnList(GetSelectedColumnNames()) + " from " + QualifiedTableName();
    if (!RowFilter.empty()) sql += " where " + RowFilter;
    return RowOrder.empty() ? sql : sql + " order by " + RowOrder;
}

std::string TTableSourceOptions::RowsFromSql() const { return QualifiedTableName(); }

std::string TTableSourceOptions::SourceIdentity() const {
    return Services().Database().Connection().DatabaseName() + "." + Trim(Schema()) + "." + Trim(Table());
}

std::vector<std::string> TTableSourceOptions::PrimaryKeyColumns() const {
    std::unique_ptr<TTableInfo> info = Services().Database().Dictionary().GetTableInfo(Schema(), Table());
    std::vector<std::string> columns;
    for (const auto& [name, mark] : info->PrimaryKey.Entries()) columns.push_back(name);
    return columns;
}

bool TTableSourceOptions::PrimaryKeyClustered() const {
    return Services().Database().Dictionary().GetTableInfo(Schema(), Table())->PrimaryKeyClustered;
}

std::vector<std::string> TTableSourceOptions::GetSelectedColumnNames() const {
    if (LegacyFieldList) return SelectedNames;
    return TSourceOptions::GetSelectedColumnNames();
}

void TTableSourceOptions::FillTableStruct() {
    auto& tableStruct = static_cast<TDBTableStruct&>(TableStruct());
    tableStruct.Clear();
    tableStruct.SchemaName = Schema();
    tableStruct.TableName = Table();
    tableStruct.FillStruct();
    if (!AllColumns.empty()) tableStruct.SetFields(GetSelectedColumnNames());
}

std::string TTableSourceOptions::GetItemDescription() const {
    std::string schema = Trim(Schema());
    std::string name = schema.empty() ? Trim(Table()) : schema + "." + Trim(Table());
    std::string database = Services().Database().Connection().DatabaseName();
    return "DB: " + database + ", Table: " + name;
}

std::string TTableSourceOptions::GetItemName() const { return Trim(Table()); }

void TTableSourceOptions::SetItemName(const std::string& name) {
    tableOptions_->Table = name;
    ItemName = name;
    BadItemName = name;
}

}  // namespace stilbrook
