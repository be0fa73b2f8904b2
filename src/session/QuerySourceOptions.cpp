#include "session/QuerySourceOptions.h"

#include "sqlserver/DBConvertObjectFactory.h"
#include "platform/TextUtil.h"
#include "session/DBTableStruct.h"
#include "session/SourceQueryOptions.h"
#include "sqlserver/DBConnection.h"
#include "sqlserver/DBObjectFactory.h"
#include "sqlserver/DBReader.h"

namespace stilbrook {

namespace {

const char* const kQueryItemName = "Data";
constexpr std::size_t kShortQueryLength = 85;
constexpr std::size_t kQueryHeadLength = 80;

}  // namespace

TQuerySourceOptions::TQuerySourceOptions()
    : queryOptions_(std::make_unique<TSourceQueryOptions>()) {
    ItemName = kQueryItemName;
    BadItemName = kQueryItemName;
}

TQuerySourceOptions::~TQuerySourceOptions() = default;

void TQuerySourceOptions::SaveTo(TIniFile& ini, const std::string& section) {
    TSourceOptions::SaveTo(ini, section);
    queryOptions_->SaveTo(ini, section);
}

void TQuerySourceOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    TSourceOptions::LoadFrom(ini, section);
    queryOptions_->LoadFrom(ini, section);
}

bool TQuerySourceOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TQuerySourceOptions*>(&other);
    return that != nullptr && TSourceOptions::Equals(other) &&
           queryOptions_->Equals(*that->queryOptions_);
}

std::string TQuerySourceOptions::GetDescription() const {
    return TSourceOptions::GetDescription() +
           LinesUnderHeading("Source Field Type:", TableStruct().GetFieldTypeList());
}

std::unique_ptr<TTableStruct> TQuerySourceOptions::CreateTableStruct() const {
    return std::make_unique<TDBTableStruct>(Services().Database());
}

void TQuerySourceOptions::CreateReader() {
    dbReader_ = Services().Readers().CreateDataReader();
    SetReader(dbReader_.get());
}

std::string TQuerySourceOptions::Statement() const {
    std::string sql = Trim(queryOptions_->Sql);
    if (!sql.empty() && sql.back() == ';') sql.pop_back();
    return sql;
}

void TQuerySourceOptions::PrepareReader() {
    EnsureReader();
    dbReader_->SetSourceKind("Query");
    dbReader_->SetSchemaName("");
    dbReader_->SetTableName(BadItemName);
    if (RowFilter.empty() && RowOrder.empty()) {
        dbReader_->SetSqlText(Statement());
        return;
    }
    dbReader_->SetSqlText("select * from " + RowsFromSql() + (RowFilter.empty() ? "" : " where " + RowFilter) +
                          (RowOrder.empty() ? "" : " order by " + RowOrder));
}

std::string TQuerySourceOptions::RowsFromSql() const { return "(" + Statement() + ") as stilbrook_rows"; }

std::string TQuerySourceOptions::SourceIdentity() const {
    return Services().Database().Connection().DatabaseName() + ": " + Statement();
}

void TQuerySourceOptions::FillTableStruct() {
    auto& tableStruct = static_cast<TDBTableStruct&>(TableStruct());
    tableStruct.FetchFieldNamesAndTypes(Statement());
}

std::string TQuerySourceOptions::GetItemDescription() const {
    const std::string& sql = queryOptions_->Sql;
    if (Utf8Length(sql) < kShortQueryLength) return sql;
    return Utf8Left(sql, kQueryHeadLength) + " ...";
}

void TQuerySourceOptions::SetTargetName(const std::string& name) {
    BadItemName = name.empty() ? kQueryItemName : name;
}

void TQuerySourceOptions::SetItemName(const std::string& name) {
    ItemName = name;
    BadItemName = name;
}

}  // namespace stilbrook
