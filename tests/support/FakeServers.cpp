#include <stdexcept>
#include "support/FakeServers.h"

#include <algorithm>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "sqlserver/TableInfo.h"

namespace stilbrook::test {

FakeTable& FakeDatabase::AddTable(const std::string& schema, const std::string& name,
                                  const std::vector<std::string>& columns, int rowCount) {
    FakeTable table{schema, name, false, {}, {}};
    for (const auto& column : columns) table.Columns.push_back({column, "nvarchar(50)", "ftWideString"});
    for (int row = 1; row <= rowCount; ++row) {
        std::vector<std::string> values;
        for (const auto& column : columns) values.push_back(column + std::to_string(row));
        table.Rows.push_back(values);
    }
    Tables.push_back(table);
    return Tables.back();
}

FakeTable& FakeTable::Typed(const std::string& column, const std::string& dbType) {
    for (auto& held : Columns) {
        if (held.Name == column) held.DbType = dbType;
    }
    return *this;
}

const FakeTable* FakeDatabase::Find(const std::string& schema, const std::string& name) const {
    for (const auto& table : Tables) {
        if (table.Schema == schema && table.Name == name) return &table;
    }
    return nullptr;
}

const FakeTable* FakeDatabase::FindForStatement(const std::string& sql) const {
    auto query = Queries.find(sql);
    if (query != Queries.end()) return Find("dbo", query->second);
    for (const auto& table : Tables) {
        if (sql.find("[" + table.Schema + "].[" + table.Name + "]") != std::string::npos) return &table;
    }
    return nullptr;
}

std::vector<std::string> FakeDictionary::Names(const std::string& schema, bool views) const {
    std::vector<std::string> names;
    for (const auto& table : database_.Tables) {
        if (table.Schema == schema && table.IsView == views) names.push_back(table.Name);
    }
    return names;
}

std::vector<std::string> FakeDictionary::GetSchemas() {
    std::vector<std::string> schemas;
    for (const auto& table : database_.Tables) {
        if (std::find(schemas.begin(), schemas.end(), table.Schema) == schemas.end()) {
            schemas.push_back(table.Schema);
        }
    }
    return schemas;
}

std::vector<std::string> FakeDictionary::GetTables(const std::string& schema) {
    return Names(schema, false);
}

std::vector<std::string> FakeDictionary::GetViews(const std::string& schema) {
    return Names(schema, true);
}

std::vector<std::string> FakeDictionary::GetFieldTypes(const std::string& schema,
                                                       const std::string& table) {
    std::vector<std::string> types;
    if (const FakeTable* found = database_.Find(schema, table)) {
        for (const auto& column : found->Columns) types.push_back(column.Name + "=" + column.DbType);
    }
    return types;
}

void FakeDictionary::AfterTableInfo(TTableInfo& info) {
    if (const FakeTable* found = database_.Find(info.SchemaName, info.TableName)) {
        for (const auto& column : found->PrimaryKey) info.PrimaryKey.SetValue(column, TTableInfo::kMarked);
    }
}

std::vector<TDBDictionary::TColumnType> FakeDictionary::ReadColumnTypes(const std::string& sql) {
    const FakeTable* table = database_.FindForStatement(sql);
    for (const auto& [query, name] : database_.Queries) {
        if (table == nullptr && sql.find(query) != std::string::npos) table = database_.Find("dbo", name);
    }
    if (table == nullptr) throw EStilbrook("Invalid object name in: " + sql);
    std::vector<TColumnType> columns;
    for (const auto& column : table->Columns) columns.push_back({column.Name, column.DbType});
    return columns;
}

std::vector<TFieldDef> FakeConnection::FetchFieldDefs(const std::string& sql) {
    const FakeTable* table = database_.FindForStatement(sql);
    if (table == nullptr) throw EStilbrook("Invalid object name in: " + sql);
    std::vector<TFieldDef> fields;
    for (const auto& column : table->Columns) fields.push_back({column.Name, column.FieldType});
    return fields;
}

void FakeReader::Open() {
    database_.Statements.push_back(SqlText());
    table_ = database_.FindForStatement(SqlText());
    if (table_ == nullptr) throw EStilbrook("Invalid object name in: " + SqlText());
    if (table_->FailOpen) throw EStilbrook("Cannot open " + table_->Name);
    if (table_->FaultOnOpen) throw std::out_of_range("vector::_M_range_check: __n (which is 3) >= this->size()");
    columns_.clear();
    MutableColumnNames().clear();
    std::string sql = SqlText();
    auto from = sql.find(" from ");
    std::string list = sql.rfind("select ", 0) == 0 ? Trim(sql.substr(7, from - 7)) : "*";
    // The columns come in the order the statement lists them.
    std::vector<std::string> wanted;
    if (list == "*") {
        for (const auto& column : table_->Columns) wanted.push_back(column.Name);
    } else {
        for (const auto& item : Split(list, ',')) wanted.push_back(Trim(ReplaceAll(ReplaceAll(item, "[", ""), "]", "")));
    }
    for (const auto& name : wanted) {
        for (std::size_t i = 0; i < table_->Columns.size(); ++i) {
            if (table_->Columns[i].Name != name) continue;
            columns_.push_back(static_cast<int>(i));
            MutableColumnNames().push_back(name);
        }
    }
    SetTotalRows(table_->Uncounted ? -1 : static_cast<std::int64_t>(table_->Rows.size()));
    SetRecordIndex(1);
    open_ = true;
}

void FakeReader::OpenFirst(std::int64_t count) { Open(); }

void FakeReader::GotoIndex(std::int64_t index) {
    // A forward reader stops at the end of its rows.
    while (GetRecordIndex() < index && HasNext()) Next();
}

void FakeReader::Next() {
    if (table_ != nullptr && GetRecordIndex() == table_->FailNextAt) {
        throw EStilbrook("Communication link failure");
    }
    SetRecordIndex(GetRecordIndex() + 1);
}

bool FakeReader::HasNext() {
    return open_ && GetRecordIndex() <= static_cast<std::int64_t>(table_->Rows.size());
}

std::string FakeReader::GetColumnName(int index) const {
    return ColumnNames().at(static_cast<std::size_t>(index));
}

std::string_view FakeReader::GetValue(int index) {
    const auto& row = table_->Rows.at(static_cast<std::size_t>(GetRecordIndex() - 1));
    return row.at(static_cast<std::size_t>(columns_.at(static_cast<std::size_t>(index))));
}

std::vector<std::string> FakeTarget::GetCollections() {
    std::vector<std::string> names;
    for (const auto& [name, fields] : Collections) names.push_back(name);
    return names;
}

std::vector<std::string> FakeTarget::GetFieldNames(const std::string& collection) {
    auto found = Collections.find(collection);
    return found == Collections.end() ? std::vector<std::string>{} : found->second;
}

void FakeMongoWriter::BeforeWork() {
    target_.Journal.push_back("BeforeWork " + Collection);
    if (LoadType == "Replace") {
        target_.Journal.push_back("drop " + Collection);
        target_.Documents.erase(Collection);
    }
}

void FakeMongoWriter::SetValue(int index, std::string_view value) {
    if (value == "unsettable") throw EStilbrook("cannot take this value");
    if (static_cast<std::size_t>(index) >= row_.size()) row_.resize(static_cast<std::size_t>(index) + 1);
    row_[static_cast<std::size_t>(index)] = std::string(value);
}

bool FakeMongoWriter::IsRejected(const std::vector<std::string>& row) const {
    return !row.empty() && std::find(target_.RejectedKeys.begin(), target_.RejectedKeys.end(),
                                     row.front()) != target_.RejectedKeys.end();
}

void FakeMongoWriter::Write() {
    if (!row_.empty() && std::find(target_.UntakenKeys.begin(), target_.UntakenKeys.end(), row_.front()) !=
                             target_.UntakenKeys.end()) {
        throw EStilbrook("invalid document for insert: " + row_.front());
    }
    if (!IsBatch()) {
        if (IsRejected(row_)) throw EStilbrook("E11000 duplicate key " + row_.front());
        Store(row_);
        return;
    }
    pending_.push_back(row_);
    ++queued_;
    if (pending_.size() < target_.BatchSize) return;
    if (!target_.NamesRefusedRows || !target_.AnswersLater) {
        FlushBatch();
    } else if (!SettleSent()) {
        sent_ = pending_.size();
    }
}

bool FakeMongoWriter::SettleSent() {
    const std::size_t sent = std::exchange(sent_, 0);
    for (std::size_t i = 0; i < sent; ++i) {
        if (IsRejected(pending_[i])) {
            refused_.push_back({GetBatchFirstPending() + static_cast<std::int64_t>(i),
                                "E11000 duplicate key " + pending_[i].front()});
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return true;
        }
        Store(pending_[i]);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(sent));
    return false;
}

void FakeMongoWriter::SendInOrder() {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (IsRejected(pending_[i])) {
            refused_.push_back({GetBatchFirstPending() + static_cast<std::int64_t>(i),
                                "E11000 duplicate key " + pending_[i].front()});
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return;
        }
        Store(pending_[i]);
    }
    pending_.clear();
}

std::vector<TDataWriter::TRefusedRow> FakeMongoWriter::TakeRefusedRows() {
    std::vector<TRefusedRow> refused;
    refused.swap(refused_);
    return refused;
}

std::int64_t FakeMongoWriter::DiscardBatch() {
    SettleSent();
    auto dropped = static_cast<std::int64_t>(pending_.size());
    pending_.clear();
    return dropped;
}

void FakeMongoWriter::Store(const std::vector<std::string>& row) {
    if (target_.LostAfter >= 0 && stored_ >= target_.LostAfter) {
        throw EConnectionLost("Lost the connection to the target");
    }
    target_.Documents[Collection].push_back(row);
    ++stored_;
    bool acknowledged = row.empty() || std::find(target_.UnacknowledgedKeys.begin(),
                                                 target_.UnacknowledgedKeys.end(),
                                                 row.front()) == target_.UnacknowledgedKeys.end();
    if (acknowledged) ++written_;
}

void FakeMongoWriter::FlushBatch() {
    if (target_.NamesRefusedRows) {
        if (!SettleSent()) SendInOrder();
        return;
    }
    batchErrors_ = 0;
    batchBadRows_.clear();
    batchErrorText_.clear();
    for (const auto& row : pending_) {
        if (!IsRejected(row)) {
            Store(row);
            continue;
        }
        ++batchErrors_;
        if (!batchBadRows_.empty()) batchBadRows_ += "\r\n";
        batchBadRows_ += "\"" + Join(row, "\",\"") + "\"";
    }
    pending_.clear();
    if (batchErrors_ > 0) {
        batchErrorText_ = std::to_string(batchErrors_) + " rows of the batch were rejected";
        throw EStilbrook("batch insert failed");
    }
}

}  // namespace stilbrook::test
