#include "session/ItemCheckpoint.h"

#include "engine/DataReader.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "log/RunLog.h"
#include "mongo/BsonAccess.h"
#include "mongo/BsonDocument.h"
#include "mongo/LoadState.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoObjectFactory.h"
#include "mongo/MongoWriter.h"
#include "mongo/StagingCollection.h"
#include "platform/Exceptions.h"
#include "platform/HostAddress.h"
#include "platform/TextUtil.h"
#include "session/KeyRanges.h"
#include "session/MergeItem.h"
#include "session/MergeOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/QuerySourceOptions.h"
#include "session/SessionServices.h"
#include "session/SourceOptions.h"

namespace stilbrook {

namespace {

/// Rows between two marks of the key, and at least between two checkpoints.
constexpr std::int64_t kMarkEvery = 1000;
constexpr std::int64_t kKeepEveryRows = 20000;
constexpr std::chrono::seconds kKeepEvery{5};

}  // namespace

void TItemCheckpoint::Configure(TSourceOptions& source, TMongoCollectionDestOptions& dest,
                                const TMergeOptions& options, const std::string& range, bool resume,
                                bool partLoad) {
    active_ = false;
    resumed_ = false;
    dest.MongoWriter().ResumeAfter(std::nullopt);
    dest.MongoWriter().KeepStagingForResume(false);
    reader_ = nullptr;
    marks_.clear();
    newTaken_ = false;
    rows_ = 0;
    before_ = 0;
    keptRows_ = 0;
    keyColumns_.clear();
    keyTypes_.clear();
    keyIndexes_.clear();
    // An incremental read keeps a mark instead; a table of many into one
    // collection shares its writer.
    // A query is read as it is written: it may be a batch that no derived
    // table, and so no order, can take.
    bool query = dynamic_cast<TQuerySourceOptions*>(&source) != nullptr;
    if (!options.IncrementalColumn.empty() || dest.InNTo1Run || dest.Preview || query || partLoad) {
        if (resume) TRunLog::Info("resume=1: " + source.SourceIdentity() + " is read as it would be");
        return;
    }
    std::vector<std::string> keys = options.KeyFields.empty() ? source.PrimaryKeyColumns() : options.KeyFields;
    std::vector<std::string> columns = source.GetSelectedColumnNames();
    if (columns.empty()) columns = source.AllColumns;
    std::vector<std::pair<std::string, std::string>> types = source.ColumnServerTypes();
    for (const auto& key : keys) {
        int index = -1;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (index < 0 && SameText(columns[i], key)) index = static_cast<int>(i);
        }
        std::string type;
        for (const auto& [name, serverType] : types) {
            if (SameText(name, key)) type = serverType;
        }
        if (index < 0 || type.empty()) return;
        keyColumns_.push_back(key);
        keyTypes_.push_back(type);
        keyIndexes_.push_back(index);
    }
    if (keyColumns_.empty()) return;
    std::string load = dest.Merges() ? "merge" : LowerCase(dest.LoadType) == "replace" ? "replace" : "append";
    // An "Append" or "Replace" removes what the stopped run wrote after the
    // checkpoint by MongoDB's order of the key, which is SQL Server's only
    // for integers: a collation or a date's finer fractions order otherwise.
    integerKey_ = true;
    for (const auto& type : keyTypes_) integerKey_ = integerKey_ && TKeyRanges("", type).IsInteger();
    // Nor does an "Append" or "Replace" make the server sort its rows: it
    // reads in the key's order only where they are stored in it.
    std::vector<std::string> primary = source.PrimaryKeyColumns();
    bool stored = keys.size() == primary.size() && source.PrimaryKeyClustered();
    for (std::size_t i = 0; stored && i < keys.size(); ++i) stored = SameText(keys[i], primary[i]);
    if (load != "merge" && (!integerKey_ || !stored)) {
        if (resume) {
            TRunLog::Info("resume=1: " + source.SourceIdentity() + " is read as it would be: only merges, and loads "
                          "by a clustered integer primary key, go on from where they stopped");
        }
        return;
    }
    services_ = &source.Services();
    dest_ = &dest;
    source_ = &source;
    item_ = TMergeItem::StateItem(source, dest, *services_, range);
    load_ = load;
    startedSeconds_ = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
    active_ = true;
    std::vector<std::string> order;
    for (std::size_t i = 0; i < keyColumns_.size(); ++i) order.push_back(TKeyRanges(keyColumns_[i], keyTypes_[i]).Quoted());
    source.RowOrder = Join(order, ", ");
    ReadStored();
    if (!resume && before_ > 0) {
        TRunLog::Info("The last run of " + source.SourceIdentity() + " stopped after " + std::to_string(before_) +
                      " rows; this one reads every row again (resume=1 goes on from where it stopped)");
    }
    if (!resume) {
        before_ = 0;
        return;
    }
    if (before_ == 0 || !ResumeWriter(dest)) return;
    resumed_ = true;
    std::string after = After(taken_.Key);
    source.RowFilter = source.RowFilter.empty() ? after : "(" + source.RowFilter + ") and " + after;
    TRunLog::Info("Resuming " + source.SourceIdentity() + " after " + KeyText(taken_.Key) + ": the run that stopped "
                  "had " + std::to_string(before_) + " rows taken");
    if (!integerKey_) {
        TRunLog::Info("The rejected-rows file goes on after the rows the run that stopped rejected: those it "
                      "rejected after its checkpoint may be listed twice");
    }
}

bool TItemCheckpoint::ResumeWriter(TMongoCollectionDestOptions& dest) {
    if (load_ == "merge") return true;  // a merge stores each row once, however often it comes
    TMongoClient& client = services_->Mongo().Connection().Client();
    if (storedStaged_ && !TStagingCollection::Exists(client, client.Database(), dest.Collection)) {
        TRunLog::Warn("The run of " + source_->SourceIdentity() + " that stopped left no staging collection to go "
                      "on with: this one loads every row");
        before_ = 0;
        return false;
    }
    TResumePoint point;
    for (std::size_t i = 0; i < keyIndexes_.size(); ++i) point.Key.emplace_back(keyIndexes_[i], taken_.Key[i]);
    point.Staged = storedStaged_;
    point.StartedSeconds = storedStarted_;
    dest.MongoWriter().ResumeAfter(std::move(point));
    return true;
}

bool TItemCheckpoint::TakenBefore(const std::vector<std::string>& values) const {
    if (!integerKey_) return true;
    for (std::size_t i = 0; i < keyIndexes_.size() && i < taken_.Key.size(); ++i) {
        auto index = static_cast<std::size_t>(keyIndexes_[i]);
        if (index >= values.size()) return true;
        long long row = 0;
        long long taken = 0;
        if (!TryParseInt64(values[index], row) || !TryParseInt64(taken_.Key[i], taken)) return true;
        if (row != taken) return row < taken;
    }
    return true;  // the checkpoint's own row
}

void TItemCheckpoint::ReadStored() {
    TBsonDocument filter;
    filter.AppendUtf8("_id", StateId());
    TBsonDocument command;
    command.AppendUtf8("find", TLoadState::kCollection);
    command.AppendDocument("filter", filter);
    command.AppendInt32("limit", 1);
    TBsonDocument batch =
        services_->Mongo().Connection().Client().RunCommand(command).GetDocument("cursor").GetArray("firstBatch");
    for (const auto& name : batch.Keys()) {
        TBsonDocument checkpoint = batch.GetDocument(name);
        TBsonDocument columns = checkpoint.GetArray("columns");
        TBsonDocument key = checkpoint.GetArray("key");
        std::vector<std::string> stored;
        for (const auto& index : columns.Keys()) stored.push_back(columns.GetString(index));
        if (stored != keyColumns_) return;  // another key: nothing to go on from
        // Checkpoints kept before loads other than merges had them are a merge's.
        std::string load = checkpoint.Has("load") ? checkpoint.GetString("load") : "merge";
        if (load != load_) {
            TRunLog::Info("The checkpoint of " + item_ + " is a " + load + "'s, not this " + load_ +
                          "'s: nothing to go on from");
            return;
        }
        storedStaged_ = checkpoint.Has("staged") && checkpoint.GetBool("staged");
        storedStarted_ = checkpoint.Has("started") ? checkpoint.GetInt64("started") : 0;
        taken_.Key.clear();
        for (const auto& index : key.Keys()) taken_.Key.push_back(key.GetString(index));
        // Checked before any of it reaches SQL.
        for (std::size_t i = 0; i < taken_.Key.size() && i < keyTypes_.size(); ++i) {
            TKeyRanges(keyColumns_[i], keyTypes_[i]).Literal(taken_.Key[i]);
        }
        if (taken_.Key.size() != keyColumns_.size()) return;
        before_ = checkpoint.GetInt64("rows");
    }
}

std::string TItemCheckpoint::After(const std::vector<std::string>& key) const {
    // (k1 > v1) or (k1 = v1 and k2 > v2) or ...
    std::vector<std::string> terms;
    for (std::size_t i = 0; i < keyColumns_.size(); ++i) {
        std::vector<std::string> parts;
        for (std::size_t j = 0; j <= i; ++j) {
            TKeyRanges column(keyColumns_[j], keyTypes_[j]);
            parts.push_back(column.Quoted() + (j < i ? " = " : " > ") + column.Literal(key[j]));
        }
        terms.push_back("(" + Join(parts, " and ") + ")");
    }
    return "(" + Join(terms, " or ") + ")";
}

std::string TItemCheckpoint::KeyText(const std::vector<std::string>& key) const {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < keyColumns_.size() && i < key.size(); ++i) parts.push_back(keyColumns_[i] + " = " + key[i]);
    return Join(parts, ", ");
}

std::vector<std::string> TItemCheckpoint::CurrentKey() {
    if (reader_ == nullptr) reader_ = &source_->DataReader();
    std::vector<std::string> key;
    for (int index : keyIndexes_) key.emplace_back(reader_->GetValue(index));
    return key;
}

void TItemCheckpoint::AfterRow() {
    if (!active_) return;
    ++rows_;
    TMongoWriter& writer = dest_->MongoWriter();
    if (rows_ % kMarkEvery == 0) marks_.push_back({writer.GetBatchQueuedCount() - 1, rows_, CurrentKey()});
    // Rows before the first pending one are stored or refused; without
    // batches each row is when its write returns.
    bool batch = writer.IsBatch();
    std::int64_t pending = batch ? writer.GetBatchFirstPending() : 0;
    while (!marks_.empty() && (!batch || marks_.front().Number < pending)) {
        taken_ = std::move(marks_.front());
        marks_.pop_front();
        newTaken_ = true;
    }
    // The clock only once a newer row is taken: not on every row.
    if (newTaken_ && (taken_.Rows - keptRows_ >= kKeepEveryRows ||
                      std::chrono::steady_clock::now() - keptAt_ >= kKeepEvery)) {
        Keep(taken_);
    }
}

void TItemCheckpoint::Keep(const TMark& mark) {
    newTaken_ = false;
    keptRows_ = mark.Rows;
    keptAt_ = std::chrono::steady_clock::now();
    try {
        TBsonDocument columns;
        TBsonDocument key;
        for (std::size_t i = 0; i < keyColumns_.size(); ++i) {
            columns.AppendUtf8(std::to_string(i), keyColumns_[i]);
            key.AppendUtf8(std::to_string(i), mark.Key[i]);
        }
        TBsonDocument state;
        state.AppendArray("columns", columns);
        state.AppendArray("key", key);
        state.AppendInt64("rows", before_ + mark.Rows);
        state.AppendDateTime("at", std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
        state.AppendUtf8("host", LocalHostName());
        TMongoWriter& writer = dest_->MongoWriter();
        bool staged = writer.WriteCollection() != writer.Collection();
        state.AppendUtf8("load", load_);
        state.AppendBool("staged", staged);
        state.AppendInt64("started", startedSeconds_);
        TBsonDocument filter;
        filter.AppendUtf8("_id", StateId());
        TBsonDocument statement;
        statement.AppendDocument("q", filter);
        statement.AppendDocument("u", state);
        statement.AppendBool("upsert", true);
        dest_->MongoWriter().KeepTarget();
        TMongoClient::TInsertOutcome outcome = services_->Mongo().Connection().Client().UpsertOrdered(
            TLoadState::kCollection, {TBsonAccess::Raw(statement)});
        if (!outcome.LostReason.empty() || outcome.RefusedIndex >= 0) {
            TLog::GetLogger().Warn("The checkpoint of " + item_ + " was not kept: " + outcome.LostReason +
                                   outcome.RefusedMessage);
        } else if (staged) {
            writer.KeepStagingForResume(true);
        }
    } catch (const std::exception& error) {
        TLog::GetLogger().Warn("The checkpoint of " + item_ + " was not kept: " + error.what());
    }
}

void TItemCheckpoint::Finished() {
    if (!active_) return;
    active_ = false;
    dest_->MongoWriter().KeepStagingForResume(false);
    try {
        TBsonDocument filter;
        filter.AppendUtf8("_id", StateId());
        services_->Mongo().Connection().Client().Delete(TLoadState::kCollection, filter, true);
    } catch (const std::exception& error) {
        TLog::GetLogger().Warn("The checkpoint of " + item_ + " was not deleted: " + error.what());
    }
}

}  // namespace stilbrook
