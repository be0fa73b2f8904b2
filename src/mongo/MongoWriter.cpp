#include "mongo/MongoWriter.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/ConfigSettings.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "log/RunLog.h"
#include "mongo/BsonAccess.h"
#include "mongo/DocumentExtension.h"
#include "mongo/FieldPaths.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoCommandError.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoValueText.h"
#include "mongo/ShellJsonWriter.h"
#include "mongo/StagingCollection.h"
#include "mongo/TargetLease.h"
#include "mongo/TargetLock.h"
#include "parsing/DateFormatParser.h"
#include "parsing/ShellDateText.h"
#include "platform/Exceptions.h"
#include "platform/LocaleInfo.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

constexpr std::int32_t kDuplicateKey = 11000;
/// What servers before 7.0 answer to dropping a collection that is not there.
constexpr std::int32_t kNamespaceNotFound = 26;
/// What the driver answers for a document it will not send.
constexpr std::int32_t kInvalidArgument = 22;
/// What a user without the right to a command is answered.
constexpr std::int32_t kUnauthorized = 13;

}  // namespace

TMongoWriter::TMongoWriter()
    : dateParser_(std::make_unique<TDateFormatParser>()),
      decimalSeparator_(TLocaleInfo::FromUserLocale().DecimalSeparator),
      sending_(std::make_unique<TSending>()) {}

TMongoWriter::~TMongoWriter() {
    // A writer dropped in the middle of a load (a closed window) gives its
    // lease back rather than keep other runs out until it expires.
    if (lease_ && connection_ != nullptr) ReleaseTarget();
}

void TMongoWriter::SetCollection(const std::string& collection) {
    WaitForInFlight();  // the insert in flight names the collection
    if (collection != collection_) ReleaseTarget();
    collection_ = collection;
    bool staged = staging_ != nullptr && staging_->Target() == collection_;
    writeCollection_ = staged ? staging_->Name() : collection_;
    BindColumns();
}

void TMongoWriter::SetFieldNames(const std::vector<std::string>& names) {
    // A map that would lose a column, or that MongoDB cannot store, fails the
    // item before the collection is touched.
    TFieldPaths::CheckMap(names, "collection " + collection_);
    fieldNames_.clear();
    for (const auto& name : names) fieldNames_.push_back(TFieldPaths::StoredName(name));
    hasIdColumn_ = std::any_of(fieldNames_.begin(), fieldNames_.end(),
                               [](const std::string& key) { return TFieldPaths::Parts(key).front() == "_id"; });
    BindColumns();
    NewDocument();
}

void TMongoWriter::BindColumns() {
    // Decisions are kept per collection: fields of the same name in
    // collections that have nothing to do with each other are typed apart.
    std::string prefix = LowerCase(collection_) + '\x1F';
    columns_.clear();
    nests_.clear();
    for (const auto& name : fieldNames_) {
        std::vector<std::string> parts = TFieldPaths::Parts(name);
        int nest = -1;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) nest = NestOf(nest, parts[i]);
        columns_.push_back({parts.back(), &kinds_[prefix + LowerCase(name)], nest});
    }
    MarkKeyColumns();
}

int TMongoWriter::NestOf(int parent, const std::string& name) {
    for (std::size_t i = 0; i < nests_.size(); ++i) {
        if (nests_[i].Parent == parent && nests_[i].Name == name) return static_cast<int>(i);
    }
    nests_.push_back({name, parent, {}});
    return static_cast<int>(nests_.size()) - 1;
}

void TMongoWriter::CloseNests() {
    for (std::size_t i = 0; i < nests_.size(); ++i) {
        if (nests_[i].Parent < 0) CloseNest(static_cast<int>(i), document_);
    }
}

void TMongoWriter::CloseNest(int nest, TBsonDocument& into) {
    for (std::size_t i = 0; i < nests_.size(); ++i) {
        if (nests_[i].Parent == nest) CloseNest(static_cast<int>(i), nests_[nest].Document);
    }
    into.AppendDocument(nests_[nest].Name, nests_[nest].Document);
    nests_[nest].Document.Clear();
}

void TMongoWriter::SetColumnKinds(const std::vector<TColumnKind>& kinds) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        columns_[i].Source = i < kinds.size() ? kinds[i] : TColumnKind::Unknown;
    }
    const TConfigSettings& settings = TConfigSettings::Current();
    decimalAs_ = settings.DecimalAs;
    binaryAsBytes_ = settings.BinaryAs == TConfigSettings::TBinaryAs::BinData;
    batchSize_ = settings.MongoBatchSize;
}

void TMongoWriter::BeginRun() {
    startedThisRun_.clear();
    emptiedAt_ = -1;
}

void TMongoWriter::BeforeWork() {
    if (preview_) {
        merging_ = LowerCase(loadType_) == "merge";
        if (merging_) CheckMergeKey();
        NewDocument();
        return;
    }
    // Before the drop: a run that finds the collection busy must leave it be.
    LockTarget();
    DiscardBatch();
    refused_.clear();
    unacknowledged_ = 0;
    NoteLeftCollection();
    emptiedAt_ = -1;
    resumedKept_ = 0;
    merging_ = LowerCase(loadType_) == "merge";
    if (merging_) StartMerge();
    // A run replaces a collection once: a later item into it appends to
    // what the run wrote there before.
    auto started = startedThisRun_.find(collection_);
    if (started == startedThisRun_.end()) {
        StartReplace();
        startedThisRun_[collection_] = emptiedAt_ < 0 ? -1 : 0;
    } else if (started->second >= 0) {
        emptiedAt_ = writtenCount_ - started->second;
    }
    if (!rangeInto_.empty()) writeCollection_ = rangeInto_;
    if (resume_ && !merging_ && LowerCase(loadType_) != "replace") ResumeAppend();
    // A point serves the one item it was given for.
    resume_.reset();
    NewDocument();
}

void TMongoWriter::NoteLeftCollection() {
    if (emptiedAt_ < 0) return;
    auto started = startedThisRun_.find(collection_);
    if (started != startedThisRun_.end()) started->second = writtenCount_ - emptiedAt_ + resumedKept_;
}

void TMongoWriter::StartReplace() {
    if (LowerCase(loadType_) != "replace" || !rangeInto_.empty()) return;
    // A load that an item before left unsettled never goes in place.
    if (staging_) AbandonStaging("the run moved on before its load was settled");
    if (resume_) {
        ResumeReplace();
        return;
    }
    TMongoClient& client = Client();
    std::string why;
    if (!TConfigSettings::Current().AtomicReplace) {
        DropCollectionIfNeed();
        return;
    }
    if (TStagingCollection::CannotSwap(client, collection_, why)) {
        TRunLog::Warn("Collection " + client.Database() + "." + collection_ + " cannot be replaced in one step (" +
                      why + "): it is emptied first and filled as the rows come");
        DropCollectionIfNeed();
        return;
    }
    auto staging = std::make_unique<TStagingCollection>(client.Database(), collection_);
    staging->Create(client);
    TRunLog::Info("Loading into " + client.Database() + "." + staging->Name() + "; it replaces " +
                  client.Database() + "." + collection_ + " when the load has verified");
    staging_ = std::move(staging);
    writeCollection_ = staging_->Name();
    emptiedAt_ = writtenCount_;
}

void TMongoWriter::AfterWork() {
    WaitForInFlight();
    if (!staging_) ReleaseTarget();
}

void TMongoWriter::FailTarget() {
    if (staging_) staging_->Broken = true;
}

void TMongoWriter::SettleTarget() {
    WaitForInFlight();
    if (staging_ && staging_->Broken) {
        AbandonStaging("an item into it failed or was stopped");
    } else if (staging_) {
        std::unique_ptr<TStagingCollection> staging = std::move(staging_);
        writeCollection_ = collection_;
        TMongoClient& client = Client();
        try {
            staging->SwapIn(client);
        } catch (const std::exception& error) {
            staging->Drop(client);
            ReleaseTarget();
            throw EStilbrook("MongoDB did not put the loaded documents in place of " + client.Database() + "." +
                             staging->Target() + ": " + error.what() +
                             ". The collection is left as it was; \"AtomicReplace=0\" in section [Convert] of "
                             "config.ini replaces it by emptying it first.");
        }
    }
    ReleaseTarget();
}

void TMongoWriter::EndRun() {
    WaitForInFlight();
    if (staging_) AbandonStaging("the run ended before its load was complete");
    ReleaseTarget();
}

void TMongoWriter::AbandonStaging(const std::string& why) {
    std::unique_ptr<TStagingCollection> staging = std::move(staging_);
    writeCollection_ = collection_;
    std::string target = staging->Database() + "." + staging->Target();
    TRunLog::Warn("Collection " + target + " is left as it was: " + why);
    if (keepStaging_) {
        keepStaging_ = false;
        TRunLog::Warn("The staging collection " + staging->Name() + " is kept: resume=1 goes on loading it from " +
                      "where this run stopped (a run without resume=1 drops it)");
        return;
    }
    try {
        staging->Drop(Client());
    } catch (const std::exception& error) {
        TRunLog::Warn("The staging collection " + staging->Name() + " stays until the next run of " + target +
                      " (" + error.what() + ")");
    }
}

bool TMongoWriter::HoldsLock() const { return lock_ != nullptr; }

void TMongoWriter::LockTarget() {
    TMongoClient& client = Client();
    TLoadTarget target{client.Server(), client.Database(), collection_, client.ServerIdentity(), share_};
    // An item that failed on the way kept the lock; the next item into the
    // same collection goes on with it.
    if (lock_ && lock_->Target().SameAs(target)) return;
    ReleaseTarget();
    lock_ = std::make_unique<TTargetLock>(target);
    try {
        TakeLease(client, target);
    } catch (...) {
        lock_.reset();
        throw;
    }
}

void TMongoWriter::TakeLease(TMongoClient& client, const TLoadTarget& target) {
    std::chrono::seconds length(TConfigSettings::Current().LeaseSeconds);
    try {
        lease_ = std::make_unique<TTargetLease>(client, target, length);
    } catch (const EMongoCommandError& error) {
        if (error.Code() != kUnauthorized) throw;
        TRunLog::Warn("No lease on " + target.Describe() + " in " + TTargetLease::kCollection + " (" +
                      error.what() + "): runs of other users and machines are not kept out of it");
    }
}

void TMongoWriter::ReleaseTarget() {
    if (lease_) {
        try {
            lease_->Release(Client());
        } catch (const std::exception& error) {
            // Not connected: the lease expires on its own.
            TLog::GetLogger().Debug(std::string("TMongoWriter.ReleaseTarget: ") + error.what());
        }
        lease_.reset();
    }
    lock_.reset();
}

void TMongoWriter::RenewLease() {
    if (lease_ && lease_->RenewalDue()) lease_->Renew(Client());
}

std::int64_t TMongoWriter::GetWrittenSinceEmptied() const {
    // A merge adds to the collection only the documents it inserted.
    if (merging_) return heldBefore_ < 0 ? -1 : heldBefore_ + upserts_.Inserted - insertedBefore_;
    return emptiedAt_ < 0 ? -1 : writtenCount_ - emptiedAt_ + resumedKept_;
}

void TMongoWriter::DropCollectionIfNeed() {
    if (LowerCase(loadType_) != "replace") return;
    TBsonDocument command;
    command.AppendUtf8("drop", collection_);
    try {
        if (connection_ == nullptr) throw EStilbrook("Not connected to MongoDB.");
        connection_->RunCommand(command);
        emptiedAt_ = writtenCount_;
    } catch (const std::exception& error) {
        // A collection that does not exist yet is nothing to drop.
        auto* refused = dynamic_cast<const EMongoCommandError*>(&error);
        if (refused != nullptr && refused->Code() == kNamespaceNotFound) emptiedAt_ = writtenCount_;
        TLog::GetLogger().Debug("TMongoWriter.DropCollectionIfNeed: " + command.ToJson(false) + " " +
                                error.what());
    }
}

void TMongoWriter::BeginRecord() {
    // Here, outside the row's own error handling: a lease another run took
    // fails the item, not the row.
    RenewLease();
    document_.Clear();
    for (auto& nest : nests_) nest.Document.Clear();
    parsedParts_ = false;
    // The id is fixed before the first attempt so that a retry can tell a row
    // that landed from one that did not; it is what the driver would add.
    // A merged document takes its "_id" from its key, or keeps the one it has.
    if (!hasIdColumn_ && !merging_) document_.AppendNewObjectId("_id", objectIds_);
    if (extension_ != nullptr) extension_->BeginRow();
}

TMongoClient& TMongoWriter::Client() const {
    WaitForInFlight();
    if (connection_ == nullptr) throw EStilbrook("Not connected to MongoDB.");
    return connection_->Client();
}

void TMongoWriter::Write() {
    CloseNests();
    if (extension_ != nullptr) extension_->Complete(document_);
    if (preview_) {
        ShowDocument();
        return;
    }
    if (extension_ == nullptr) {
        WriteDocument();
        return;
    }
    // The extension follows each document to where it ends: stored, in the
    // batch, or refused.
    std::int64_t number = queued_;
    try {
        WriteDocument();
    } catch (...) {
        if (queued_ == number) extension_->Refused(-1);
        throw;
    }
    if (IsBatch()) {
        extension_->Sent(number, GetBatchFirstPending());
    } else {
        extension_->Sent(-1, 0);
    }
}

void TMongoWriter::WriteDocument() {
    if (merging_) {
        CheckDocument();
        const TBsonDocument& statement = MergeStatement();
        if (IsBatch()) {
            AddToBatch(statement);
        } else {
            WriteOneMerged(statement);
        }
        return;
    }
    EnsureId();
    CheckDocument();
    if (IsBatch()) {
        AddToBatch(document_);
    } else {
        WriteOne();
    }
}

/// The one check the driver makes of a document before it sends it (keys
/// must not be empty), made here so that it is made once whatever the mode,
/// and only when a key can be empty: field names are checked when they are
/// set, so only documents and arrays read from a value's text are walked.
void TMongoWriter::CheckDocument() const {
    if (!parsedParts_) return;
    bson_error_t error{};
    if (!bson_validate_with_error(TBsonAccess::Raw(document_), BSON_VALIDATE_EMPTY_KEYS, &error)) {
        throw EMongoCommandError(
            std::string("Command \"insert\" failed: invalid document for insert: ") + error.message, kInvalidArgument);
    }
}

void TMongoWriter::ShowDocument() {
    CheckDocument();
    std::string json;
    if (merging_ && idFromKey_ && !hasIdColumn_) {
        // The key's "_id" first, as the server stores it.
        TBsonDocument stored = KeyFilter();
        bson_concat(TBsonAccess::Raw(stored), TBsonAccess::Raw(document_));
        json = TShellJsonWriter(false).Write(stored);
    } else if (merging_) {
        // The row's own "_id", or the ObjectId the server would give it.
        KeyFilter();
        json = TShellJsonWriter(false).Write(document_);
    } else {
        EnsureId();
        json = TShellJsonWriter(false).Write(document_);
    }
    TRunLog::Info(json);
    if (previewSink_) previewSink_(json);
    ++writtenCount_;
}

void TMongoWriter::AppendStoredDocument(const std::vector<std::optional<std::string_view>>& values,
                                        std::string& into) {
    document_.Clear();
    for (auto& nest : nests_) nest.Document.Clear();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i]) {
            SetValue(static_cast<int>(i), *values[i]);
        } else {
            SetNull(static_cast<int>(i));
        }
    }
    CloseNests();
    const TBsonDocument* stored = &document_;
    if (merging_ && idFromKey_ && !hasIdColumn_) {
        stored_.Clear();
        AppendKeyFilter(TBsonAccess::Raw(stored_));
        bson_concat(TBsonAccess::Raw(stored_), TBsonAccess::Raw(document_));
        stored = &stored_;
    }
    into.append(stored->Bytes());
}

void TMongoWriter::WriteOne() {
    TMongoClient& client = Client();
    std::string lostReason;
    if (!client.TryInsert(writeCollection_, document_, lostReason, false)) {
        RetryLostInsert(client, std::move(lostReason));
    }
    ++writtenCount_;
}

std::int64_t TMongoWriter::CountDocuments() { return Client().Count(writeCollection_); }

/// For a document filled without BeginRecord: the driver would give it a new
/// id on every attempt, so a retry could store it twice.
void TMongoWriter::EnsureId() {
    if (document_.Has("_id")) return;
    TBsonDocument withId;
    withId.AppendNewObjectId("_id", objectIds_);
    bson_concat(TBsonAccess::Raw(withId), TBsonAccess::Raw(document_));
    document_ = std::move(withId);
}

/// Returns once the row is stored; raises EConnectionLost when the server
/// stays out of reach through every retry.
void TMongoWriter::RetryLostInsert(TMongoClient& client, std::string reason) {
    try {
        RetryWhileLost(client, std::move(reason), [&](std::string& why) { return RetryInsert(client, why); });
    } catch (const EConnectionLost&) {
        unacknowledged_ = 1;
        throw;
    }
}

namespace {

/// "1.0 s", "0.5 s".
std::string SecondsText(int milliseconds) {
    return std::to_string(milliseconds / 1000) + "." + std::to_string(milliseconds % 1000 / 100) + " s";
}

/// The pauses of every retry together.
std::chrono::milliseconds RetryWindow(const TConfigSettings& settings) {
    std::int64_t window = 0;
    int pauseMs = settings.WriteRetryPauseMs;
    for (int retry = 1; retry <= settings.WriteRetries; ++retry) {
        window += pauseMs;
        pauseMs = std::min(pauseMs * 2, TConfigSettings::kMaxWriteRetryPauseMs);
    }
    return std::chrono::milliseconds(window);
}

}  // namespace

void TMongoWriter::RetryWhileLost(TMongoClient& client, std::string reason,
                                  const std::function<bool(std::string& reason)>& attempt) {
    const TConfigSettings& settings = TConfigSettings::Current();
    // A server that takes connections and never answers makes each attempt
    // wait a time-out: no retry starts once the pauses and one time-out are
    // over, so a silent server is given up on about as soon as a gone one.
    const auto giveUpAt = std::chrono::steady_clock::now() + RetryWindow(settings) +
                          std::chrono::seconds(settings.MongoSocketTimeout);
    int pauseMs = settings.WriteRetryPauseMs;
    int attempts = 1;
    for (int retry = 1; retry <= settings.WriteRetries; ++retry) {
        if (retry > 1 && std::chrono::steady_clock::now() >= giveUpAt) break;
        ++attempts;
        TRunLog::Warn("MongoDB at " + client.Server() + " did not answer (" + reason + "); retry " +
                      std::to_string(retry) + " of " + std::to_string(settings.WriteRetries) + " in " +
                      SecondsText(pauseMs));
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        pauseMs = std::min(pauseMs * 2, TConfigSettings::kMaxWriteRetryPauseMs);
        if (attempt(reason)) {
            TRunLog::Info("MongoDB at " + client.Server() + " answered again on retry " + std::to_string(retry));
            return;
        }
    }
    throw EConnectionLost("Lost the connection to MongoDB at " + client.Server() + " after " +
                          std::to_string(attempts) + (attempts == 1 ? " attempt: " : " attempts: ") + reason);
}

/// Whether the row is stored now, by this attempt or by an earlier one whose
/// answer was lost; false with `reason` while the server is out of reach.
bool TMongoWriter::RetryInsert(TMongoClient& client, std::string& reason) {
    try {
        return client.TryInsert(writeCollection_, document_, reason, false);
    } catch (const EMongoCommandError& error) {
        if (error.Code() != kDuplicateKey) throw;
        try {
            if (client.HoldsExactly(writeCollection_, document_)) {
                TRunLog::Info("MongoDB at " + client.Server() + " had stored the row on an earlier attempt");
                return true;
            }
        } catch (const std::exception& lookup) {
            // The lookup failing is the server going away again.
            reason = lookup.what();
            return false;
        }
        throw;
    }
}

}  // namespace stilbrook
