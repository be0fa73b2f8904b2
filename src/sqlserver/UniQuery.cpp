#include "sqlserver/UniQuery.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "platform/LocaleInfo.h"
#include "platform/TextUtil.h"
#include "sqlserver/OdbcColumn.h"
#include "sqlserver/OdbcParams.h"
#include "sqlserver/UniConnectionImpl.h"
#include "sqlserver/UniError.h"

namespace stilbrook {

namespace {

constexpr int kDefaultFetchRows = 50;
constexpr int kMaxFetchRows = 65535;
// A row array never takes more than this; wide rows get fewer rows per fetch.
constexpr SQLLEN kRowArrayBudget = 64 * 1024 * 1024;

}  // namespace

/// The open statement, its columns and the current row.
class TUniQuery::TState {
public:
    TUniConnection* Connection = nullptr;
    /// The bound values: declared before the statement, so its handle goes first.
    TOdbcParams BoundParams;
    TOdbcHandle Statement;
    std::vector<TOdbcColumn> Columns;
    int FetchRows = kDefaultFetchRows;
    bool CountEnabled = false;
    bool Active = false;
    bool Eof = true;
    bool Unbound = false;
    SQLULEN ArraySize = 1;
    SQLULEN RowsFetched = 0;
    SQLULEN RowInBlock = 0;
    std::int64_t RecNo = 0;
    std::string RowText;
    std::vector<std::size_t> Offsets;
    char DecimalSeparator = '.';
    std::optional<std::int64_t> Count;
    std::exception_ptr CountError;
    /// An error the server sent after the rows of the last fetch (SQL Server
    /// raises conversion, arithmetic and deadlock errors in mid-result):
    /// raised once those rows are read, so the end of the result is never
    /// taken for the end of the table.
    std::exception_ptr PendingError;

    void Run(const TUniQuery& owner, const std::string& sql);
    void Settle(const TRowsAffectedHandler& onRowsAffected);
    void PrepareColumns(SQLSMALLINT count);
    void FetchBlock();
    /// Keeps the statement's error diagnostics, if any, as `PendingError`;
    /// warnings (SQLSTATE class 01) are not errors.
    void NotePendingError();
    /// Raises the pending error, the result ending there.
    void RaisePendingError();
    void RenderRow();
    void ReleaseSession(const TUniQuery& owner);
};

void TUniQuery::TState::Run(const TUniQuery& owner, const std::string& sql) {
    if (Connection == nullptr) throw EStilbrook("Connection is not active.");
    auto& session = Connection->Impl().Lease(owner);
    try {
        Statement = TOdbcHandle(SQL_HANDLE_STMT, session.Handle.Get());
        // A server that stops answering in the middle of a result would
        // hold the run, and its lock, for ever.
        Statement.Check(SQLSetStmtAttr(Statement.Get(), SQL_ATTR_QUERY_TIMEOUT,
                                       reinterpret_cast<SQLPOINTER>(
                                           static_cast<SQLULEN>(Connection->Impl().QueryTimeout)),
                                       0),
                        "SQLSetStmtAttr");
        BoundParams.Bind(Statement, owner.Params);
        SQLRETURN rc = SQLExecDirect(Statement.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                                     static_cast<SQLINTEGER>(sql.size()));
        if (rc != SQL_NO_DATA) Statement.Check(rc, "SQLExecDirect");
    } catch (...) {
        Statement.Free();
        BoundParams.Clear();
        ReleaseSession(owner);
        throw;
    }
}

void TUniQuery::TState::Settle(const TRowsAffectedHandler& onRowsAffected) {
    for (;;) {
        SQLSMALLINT columnCount = 0;
        Statement.Check(SQLNumResultCols(Statement.Get(), &columnCount), "SQLNumResultCols");
        if (columnCount > 0) {
            PrepareColumns(columnCount);
            Active = true;
            FetchBlock();
            return;
        }
        SQLLEN affected = -1;
        if (TOdbcHandle::Succeeded(SQLRowCount(Statement.Get(), &affected)) && affected >= 0 && onRowsAffected) {
            onRowsAffected(affected);
        }
        SQLRETURN rc = SQLMoreResults(Statement.Get());
        if (rc == SQL_NO_DATA) return;
        Statement.Check(rc, "SQLMoreResults");
    }
}

void TUniQuery::TState::PrepareColumns(SQLSMALLINT count) {
    Columns.assign(static_cast<std::size_t>(count), TOdbcColumn());
    SQLLEN rowWidth = 1;
    Unbound = false;
    for (SQLSMALLINT i = 0; i < count; ++i) {
        Columns[i].Describe(Statement, static_cast<SQLUSMALLINT>(i + 1));
        rowWidth += Columns[i].CellWidth();
        Unbound = Unbound || Columns[i].IsLong();
    }
    // Large values cannot sit in a row array: such results are read row by row.
    SQLULEN rows = Unbound ? 1 : std::clamp<SQLULEN>(kRowArrayBudget / rowWidth, 1, FetchRows);
    ArraySize = rows;
    Statement.Check(SQLSetStmtAttr(Statement.Get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0),
                    "SQLSetStmtAttr");
    Statement.Check(SQLSetStmtAttr(Statement.Get(), SQL_ATTR_ROWS_FETCHED_PTR, &RowsFetched, 0), "SQLSetStmtAttr");
    for (SQLSMALLINT i = 0; i < count; ++i) {
        Columns[i].Bind(Statement, static_cast<SQLUSMALLINT>(i + 1), rows, !Unbound);
    }
    Offsets.assign(Columns.size() + 1, 0);
}

void TUniQuery::TState::NotePendingError() {
    SQLCHAR state[8] = {0};
    SQLCHAR text[16] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLRETURN rc = SQLGetDiagRec(SQL_HANDLE_STMT, Statement.Get(), record, state, &native, text, sizeof text,
                                     &length);
        if (!TOdbcHandle::Succeeded(rc)) return;
        if (state[0] == '0' && state[1] == '1') continue;
        try {
            Statement.Raise("SQLFetch");
        } catch (const EUniError& error) {
            // The rows before it were good; the number tells which error
            // ended the rest (241: a conversion, 8134: a division by zero).
            std::string number = error.NativeError() != 0
                                     ? "SQL Server error " + std::to_string(error.NativeError()) + ": "
                                     : std::string();
            PendingError = std::make_exception_ptr(
                EUniError(number + error.what(), error.SqlState(), error.NativeError(), error.Severity(), error.Line()));
        }
        return;
    }
}

void TUniQuery::TState::RaisePendingError() {
    Eof = true;
    std::rethrow_exception(std::exchange(PendingError, nullptr));
}

void TUniQuery::TState::FetchBlock() {
    RowInBlock = 0;
    RowsFetched = 0;
    if (PendingError) RaisePendingError();
    SQLRETURN rc = SQLFetch(Statement.Get());
    if (rc == SQL_NO_DATA) {
        RowsFetched = 0;
        NotePendingError();
        if (PendingError) RaisePendingError();
    } else if (!TOdbcHandle::Succeeded(rc)) {
        // A fetch that fails is the same error as one sent beside rows.
        NotePendingError();
        if (PendingError) RaisePendingError();
        Statement.Check(rc, "SQLFetch");
    } else {
        if (rc == SQL_SUCCESS_WITH_INFO) NotePendingError();
        if (Unbound) {
            RowsFetched = 1;
            for (std::size_t i = 0; i < Columns.size(); ++i) {
                Columns[i].ReadUnbound(Statement, static_cast<SQLUSMALLINT>(i + 1));
            }
        }
    }
    Eof = RowsFetched == 0;
    if (Eof) return;
    if (RecNo == 0) RecNo = 1;
    RenderRow();
}

void TUniQuery::TState::RenderRow() {
    RowText.clear();
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        Offsets[i] = RowText.size();
        if (!Columns[i].HasLongText()) Columns[i].AppendText(RowInBlock, DecimalSeparator, RowText);
    }
    Offsets[Columns.size()] = RowText.size();
}

void TUniQuery::TState::ReleaseSession(const TUniQuery& owner) {
    if (Connection != nullptr) Connection->Impl().Release(owner);
}

TUniQuery::TUniQuery(TUniConnection& connection) : state_(std::make_unique<TState>()) {
    state_->Connection = &connection;
    connection.Impl().Register(*this);
}

TUniQuery::~TUniQuery() {
    Close();
    if (state_->Connection != nullptr) state_->Connection->Impl().Unregister(*this);
}

void TUniQuery::SetFetchRows(int rows) {
    state_->FetchRows = rows < 1 || rows > kMaxFetchRows ? kDefaultFetchRows : rows;
}

int TUniQuery::FetchRows() const { return state_->FetchRows; }
void TUniQuery::SetRecordCountEnabled(bool enabled) { state_->CountEnabled = enabled; }
bool TUniQuery::RecordCountEnabled() const { return state_->CountEnabled; }

void TUniQuery::Execute(const TRowsAffectedHandler& onRowsAffected) {
    Close();
    TState& state = *state_;
    state.DecimalSeparator = TLocaleInfo::UserDecimalSeparator();
    state.Run(*this, SQL);
    try {
        state.Settle(onRowsAffected);
    } catch (...) {
        Close();
        throw;
    }
    if (!state.Active) {
        Close();
        return;
    }
    if (!state.CountEnabled) return;
    try {
        TUniQuery counter(*state.Connection);
        counter.SQL = "select count(1) from (" + SQL + ") a";
        counter.Params = Params;
        counter.Open();
        state.Count = counter.AsInteger(0);
    } catch (const EStilbrook&) {
        state.CountError = std::current_exception();
    }
}

void TUniQuery::Close() {
    TState& state = *state_;
    state.Statement.Free();
    state.BoundParams.Clear();
    state.ReleaseSession(*this);
    state.Columns.clear();
    state.Active = false;
    state.Eof = true;
    state.RecNo = 0;
    // Its room too: a row with a long value left megabytes of it.
    std::string().swap(state.RowText);
    state.Count.reset();
    state.CountError = nullptr;
    state.PendingError = nullptr;
}

bool TUniQuery::Active() const { return state_->Active; }
bool TUniQuery::Eof() const { return state_->Eof; }

void TUniQuery::Next() {
    TState& state = *state_;
    if (state.Eof) return;
    ++state.RecNo;
    if (++state.RowInBlock < state.RowsFetched) {
        state.RenderRow();
        return;
    }
    // A short block is the last one. Fetching past it would make FreeTDS read
    // on into the batch's next results and lose their affected-row counts.
    if (state.RowsFetched < state.ArraySize) {
        if (state.PendingError) state.RaisePendingError();
        state.Eof = true;
        return;
    }
    try {
        state.FetchBlock();
    } catch (...) {
        state.Eof = true;
        throw;
    }
}

bool TUniQuery::NextResult(const TRowsAffectedHandler& onRowsAffected) {
    TState& state = *state_;
    if (!state.Statement.IsValid()) return false;
    // The bound buffers go with the columns; the driver must forget them first.
    SQLFreeStmt(state.Statement.Get(), SQL_UNBIND);
    state.Active = false;
    state.Eof = true;
    state.Columns.clear();
    state.RecNo = 0;
    try {
        SQLRETURN rc = SQLMoreResults(state.Statement.Get());
        if (rc != SQL_NO_DATA) {
            state.Statement.Check(rc, "SQLMoreResults");
            state.Settle(onRowsAffected);
        }
    } catch (...) {
        Close();
        throw;
    }
    if (!state.Active) Close();
    return state.Active;
}

std::int64_t TUniQuery::RecNo() const { return state_->Eof && state_->RecNo == 0 ? 0 : state_->RecNo; }

std::int64_t TUniQuery::RecordCount() const {
    if (state_->CountError) std::rethrow_exception(state_->CountError);
    if (!state_->Count) throw EStilbrook("The rows of this query are not counted.");
    return *state_->Count;
}

int TUniQuery::FieldCount() const { return static_cast<int>(state_->Columns.size()); }

const std::string& TUniQuery::FieldName(int index) const { return state_->Columns.at(index).Name(); }

int TUniQuery::FieldIndex(const std::string& name) const {
    for (int i = 0; i < FieldCount(); ++i) {
        if (SameText(FieldName(i), name)) return i;
    }
    throw EStilbrook("Field '" + name + "' not found");
}

std::string TUniQuery::FieldTypeName(int index) const { return state_->Columns.at(index).FieldTypeName(); }

const std::string& TUniQuery::FieldServerType(int index) const { return state_->Columns.at(index).ServerType(); }

int TUniQuery::FieldScale(int index) const { return state_->Columns.at(index).Scale(); }

TColumnKind TUniQuery::FieldKind(int index) const { return state_->Columns.at(index).ColumnKind(); }

bool TUniQuery::IsNull(int index) const {
    return state_->Eof || state_->Columns.at(index).IsNull(state_->RowInBlock);
}

std::string_view TUniQuery::AsText(int index) const {
    const TState& state = *state_;
    if (state.Eof || index < 0 || index >= FieldCount()) return {};
    if (state.Columns[index].HasLongText()) return state.Columns[index].LongText();
    std::size_t start = state.Offsets[index];
    return std::string_view(state.RowText).substr(start, state.Offsets[index + 1] - start);
}

std::string TUniQuery::FullerText(int index) const {
    const TState& state = *state_;
    std::string text;
    if (state.Eof || index < 0 || index >= FieldCount()) return text;
    state.Columns[index].AppendFullerText(state.RowInBlock, text);
    return text;
}

std::int64_t TUniQuery::AsInteger(int index) const {
    long long value = 0;
    if (!TryParseInt64(AsText(index), value)) {
        throw EStilbrook("'" + std::string(AsText(index)) + "' is not a valid integer value");
    }
    return value;
}

void TUniQuery::ConnectionGone() {
    Close();
    state_->Connection = nullptr;
}

}  // namespace stilbrook
