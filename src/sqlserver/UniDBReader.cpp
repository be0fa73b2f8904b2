#include "sqlserver/UniDBReader.h"

#include "base/RttiUtil.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniError.h"
#include "sqlserver/UniQuery.h"
#include "sqlserver/UniScript.h"

namespace stilbrook {

namespace {

bool IsPivot(const std::string& sql) {
    std::string lower = LowerCase(sql);
    return lower.find(" pivot") != std::string::npos || lower.find(" unpivot") != std::string::npos;
}

void LogScriptError(const std::string& statement, const EUniError& error) {
    TLog::GetLogger().Debug("Script Error: " + statement + "\r\n" + error.what());
    TLog::GetLogger(TLog::kCommandLine).Error("Run sql error: " + statement + "\r\n" + error.what());
}

}  // namespace

TUniDBReader::TUniDBReader() = default;
TUniDBReader::~TUniDBReader() = default;

void TUniDBReader::SetConnection(TDBConnection& connection) {
    auto* uni = dynamic_cast<TUniConnection*>(&connection);
    if (uni == nullptr) throw EStilbrook("TUniDBReader needs a SQL Server connection.");
    TDBReader::SetConnection(connection);
    uniConnection_ = uni;
    query_.reset();
    script_ = std::make_unique<TUniScript>(*uni);
    script_->OnError = LogScriptError;
    std::string kind = TDBConvertObjectFactory::ShortDatabaseName(connection.ProviderName());
    helper_ = TRttiUtil::CreateAs<TDBHelper>(TRttiUtil::QualifiedName(kind + "DBHelper"), "TDBHelper");
}

TUniConnection& TUniDBReader::UniConnection() const {
    if (uniConnection_ == nullptr) throw EStilbrook("Query is nil");
    return *uniConnection_;
}

void TUniDBReader::NewQuery(bool countRows) {
    if (query_) query_->Close();
    query_ = std::make_unique<TUniQuery>(UniConnection());
    query_->SetFetchRows(GetFetchRows());
    query_->SetRecordCountEnabled(countRows);
}

void TUniDBReader::Open() {
    TLog::GetLogger().Debug("TUniDBReader.Open");
    TLog::GetLogger().Debug(SqlText());
    NewQuery(!IsPivot(SqlText()));
    // A query is a batch of its own: what an earlier run of it left in the
    // session (#temp tables, variables' effects) must not reach this one.
    if (SourceKind() == "Query") UniConnection().ResetIdleSessions();
    RunScript();
    FillColumnNames();
    CountRecords();
    SetRecordIndex(1);
}

void TUniDBReader::RunScript() {
    script_->SetDataSet(query_.get());
    script_->SQL = SqlText();
    script_->Execute();
}

void TUniDBReader::OpenFirst(std::int64_t count) {
    if (SourceKind() != "Table") {
        Open();
        return;
    }
    std::string sql = helper_->GetTopSql(SqlText(), count);
    TLog::GetLogger().Debug("TUniDBReader.OpenFirst");
    TLog::GetLogger().Debug(sql);
    NewQuery(true);
    RunFirstRows(sql);
    FillColumnNames();
    CountRecords();
}

void TUniDBReader::RunFirstRows(const std::string& sql) {
    query_->SQL = sql;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            query_->Open();
            return;
        } catch (const EStilbrook& error) {
            // A preview that cannot run leaves the reader empty; only this
            // transient driver answer is worth a second try.
            TLog::GetLogger().Debug(std::string("TUniDBReader.OpenFirst error: ") + error.what());
            if (Trim(error.what()) != "Invalid expression") return;
        }
    }
}

void TUniDBReader::FillColumnNames() {
    if (!ColumnNames().empty() || !query_ || !query_->Active()) return;
    for (int i = 0; i < query_->FieldCount(); ++i) MutableColumnNames().push_back(query_->FieldName(i));
}

void TUniDBReader::CountRecords() {
    if (query_ && query_->Active() && helper_->CanUseRecordCount(*Connection(), SqlText())) {
        try {
            SetTotalRows(query_->RecordCount());
            return;
        } catch (const EStilbrook&) {
            // Counted below by a statement of its own.
        }
    }
    std::string countSql = "select count(1) from (" + SqlText() + ") a";
    try {
        TUniQuery counter(UniConnection());
        counter.SQL = countSql;
        counter.Open();
        SetTotalRows(counter.AsInteger(0));
    } catch (const EStilbrook& error) {
        TLog::GetLogger().Debug("count query error: " + countSql + "\r\n" + error.what());
        SetTotalRows(-1);
    }
}

void TUniDBReader::GotoIndex(std::int64_t index) {
    TLog::GetLogger().Debug("TUniDBReader.GotoIndex, param index: " + std::to_string(index) +
                            ", self index: " + std::to_string(GetRecordIndex()) +
                            ", RecNo: " + std::to_string(query_ ? query_->RecNo() : 0));
    if (index == 1 && GetRecordIndex() != 1) {
        if (!query_) throw EStilbrook("Query is nil");
        if (!query_->Active()) throw EStilbrook("Query is not active");
        if (query_->Eof()) throw EStilbrook("Query is end");
    }
    // A result that ends early stops the walk instead of spinning at its end.
    while (GetRecordIndex() < index && HasNext()) Next();
}

bool TUniDBReader::HasNext() { return query_ && query_->Active() && !query_->Eof(); }

void TUniDBReader::Next() {
    SetRecordIndex(GetRecordIndex() + 1);
    if (query_) query_->Next();
}

std::string TUniDBReader::GetColumnName(int index) const { return ColumnNames().at(static_cast<std::size_t>(index)); }

TColumnKind TUniDBReader::GetColumnKind(int index) const {
    if (!query_ || !query_->Active() || index < 0 || index >= query_->FieldCount()) return TColumnKind::Unknown;
    return query_->FieldKind(index);
}

std::string_view TUniDBReader::GetValue(int index) { return query_ ? query_->AsText(index) : std::string_view(); }

bool TUniDBReader::IsNull(int index) {
    // A column the result does not have reads as the empty text, so it is NULL too.
    if (!query_ || index < 0 || index >= query_->FieldCount()) return true;
    return query_->IsNull(index);
}

void TUniDBReader::Close() {
    MutableColumnNames().clear();
    if (query_) query_->Close();
    SetTotalRows(0);
}

}  // namespace stilbrook
