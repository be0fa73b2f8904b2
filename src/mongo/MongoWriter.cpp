#include "mongo/MongoWriter.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/ConfigSettings.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "mongo/BsonAccess.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoCommandError.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoValueText.h"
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

}  // namespace

TMongoWriter::TMongoWriter()
    : dateParser_(std::make_unique<TDateFormatParser>()),
      decimalSeparator_(TLocaleInfo::FromUserLocale().DecimalSeparator),
      sending_(std::make_unique<TSending>()) {}

TMongoWriter::~TMongoWriter() = default;

void TMongoWriter::SetCollection(const std::string& collection) {
    WaitForInFlight();  // the insert in flight names the collection
    if (collection != collection_) lock_.reset();
    collection_ = collection;
    BindColumns();
}

void TMongoWriter::SetFieldNames(const std::vector<std::string>& names) {
    fieldNames_.clear();
    for (const auto& name : names) fieldNames_.push_back(ReplaceAll(name, "/", "_"));
    hasIdColumn_ = std::any_of(fieldNames_.begin(), fieldNames_.end(),
                               [](const std::string& key) { return key == "_id"; });
    emptyFieldName_ = std::any_of(fieldNames_.begin(), fieldNames_.end(),
                                  [](const std::string& key) { return key.empty(); });
    BindColumns();
    NewDocument();
}

void TMongoWriter::BindColumns() {
    // Decisions are kept per collection: fields of the same name in
    // collections that have nothing to do with each other are typed apart.
    std::string prefix = LowerCase(collection_) + '\x1F';
    columns_.clear();
    for (const auto& key : fieldNames_) columns_.push_back({key, &kinds_[prefix + LowerCase(key)]});
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        for (std::size_t j = i + 1; j < columns_.size() && !columns_[i].Superseded; ++j) {
            columns_[i].Superseded = columns_[j].Key == columns_[i].Key;
        }
    }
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

void TMongoWriter::BeforeWork() {
    // Before the drop: a run that finds the collection busy must leave it be.
    LockTarget();
    DiscardBatch();
    refused_.clear();
    emptiedAt_ = -1;
    DropCollectionIfNeed();
    NewDocument();
}

void TMongoWriter::AfterWork() {
    WaitForInFlight();
    lock_.reset();
}

bool TMongoWriter::HoldsLock() const { return lock_ != nullptr; }

void TMongoWriter::LockTarget() {
    const TMongoClient& client = Client();
    TLoadTarget target{client.Server(), client.Database(), collection_};
    // An item that failed on the way kept the lock; the next item into the
    // same collection goes on with it.
    if (lock_ && lock_->Target().SameAs(target)) return;
    lock_.reset();
    lock_ = std::make_unique<TTargetLock>(std::move(target));
}

std::int64_t TMongoWriter::GetWrittenSinceEmptied() const {
    return emptiedAt_ < 0 ? -1 : writtenCount_ - emptiedAt_;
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
    document_.Clear();
    parsedParts_ = false;
    // The id is fixed before the first attempt so that a retry can tell a row
    // that landed from one that did not; it is what the driver would add.
    if (!hasIdColumn_) document_.AppendNewObjectId("_id", objectIds_);
}

TMongoClient& TMongoWriter::Client() const {
    WaitForInFlight();
    if (connection_ == nullptr) throw EStilbrook("Not connected to MongoDB.");
    return connection_->Client();
}

void TMongoWriter::Write() {
    EnsureId();
    CheckDocument();
    if (IsBatch()) {
        AddToBatch();
    } else {
        WriteOne();
    }
}

/// The one check the driver makes of a document before it sends it (keys
/// must not be empty), made here so that it is made once whatever the mode,
/// and only when a key can be empty: field names are checked once, only
/// documents and arrays read from a value's text are walked.
void TMongoWriter::CheckDocument() const {
    if (!emptyFieldName_ && !parsedParts_) return;
    bson_error_t error{};
    if (!bson_validate_with_error(TBsonAccess::Raw(document_), BSON_VALIDATE_EMPTY_KEYS, &error)) {
        throw EMongoCommandError(
            std::string("Command \"insert\" failed: invalid document for insert: ") + error.message, kInvalidArgument);
    }
}

void TMongoWriter::WriteOne() {
    TMongoClient& client = Client();
    std::string lostReason;
    if (!client.TryInsert(collection_, document_, lostReason, false)) {
        RetryLostInsert(client, std::move(lostReason));
    }
    ++writtenCount_;
}

std::int64_t TMongoWriter::CountDocuments() { return Client().Count(collection_); }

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
    RetryWhileLost(client, std::move(reason), [&](std::string& why) { return RetryInsert(client, why); });
}

void TMongoWriter::RetryWhileLost(TMongoClient& client, std::string reason,
                                  const std::function<bool(std::string& reason)>& attempt) {
    const TConfigSettings& settings = TConfigSettings::Current();
    const int attempts = settings.WriteRetries + 1;
    int pauseMs = settings.WriteRetryPauseMs;
    for (int number = 2; number <= attempts; ++number) {
        TLog::GetLogger().Warn("MongoDB at " + client.Server() + " is out of reach (" + reason +
                               "); attempt " + std::to_string(number) + " of " +
                               std::to_string(attempts) + " in " + std::to_string(pauseMs) + " ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        pauseMs = std::min(pauseMs * 2, TConfigSettings::kMaxWriteRetryPauseMs);
        if (attempt(reason)) return;
    }
    throw EConnectionLost("Lost the connection to MongoDB at " + client.Server() + " after " +
                          std::to_string(attempts) + (attempts == 1 ? " attempt: " : " attempts: ") +
                          reason);
}

/// Whether the row is stored now, by this attempt or by an earlier one whose
/// answer was lost; false with `reason` while the server is out of reach.
bool TMongoWriter::RetryInsert(TMongoClient& client, std::string& reason) {
    try {
        return client.TryInsert(collection_, document_, reason, false);
    } catch (const EMongoCommandError& error) {
        if (error.Code() != kDuplicateKey) throw;
        try {
            if (client.HoldsExactly(collection_, document_)) {
                TLog::GetLogger().Info("MongoDB at " + client.Server() +
                                       " had stored the row on an earlier attempt");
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
