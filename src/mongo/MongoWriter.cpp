#include "mongo/MongoWriter.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/ConfigSettings.h"
#include "app/Log.h"
#include "app/Logger.h"
#include "mongo/BsonAccess.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoCommandError.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoValueText.h"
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

/// A layout names a date for the writer only when it has a full date with
/// dashes and a "T" (from the separator, "TZR" or "UTC").
bool IsDateLayout(const std::string& layout) {
    for (const char* part : {"yy", "dd", "-", "T"}) {
        if (layout.find(part) == std::string::npos) return false;
    }
    return true;
}

}  // namespace

TMongoWriter::TMongoWriter()
    : dateParser_(std::make_unique<TDateFormatParser>()),
      decimalSeparator_(TLocaleInfo::FromUserLocale().DecimalSeparator) {}

TMongoWriter::~TMongoWriter() = default;

void TMongoWriter::SetFieldNames(const std::vector<std::string>& names) {
    fieldNames_.clear();
    columns_.clear();
    for (const auto& name : names) {
        std::string key = ReplaceAll(name, "/", "_");
        fieldNames_.push_back(key);
        columns_.push_back({key, &kinds_[LowerCase(key)], false});
    }
    hasIdColumn_ = std::any_of(fieldNames_.begin(), fieldNames_.end(),
                               [](const std::string& key) { return key == "_id"; });
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        for (std::size_t j = i + 1; j < columns_.size() && !columns_[i].Superseded; ++j) {
            columns_[i].Superseded = columns_[j].Key == columns_[i].Key;
        }
    }
    NewDocument();
}

void TMongoWriter::BeforeWork() {
    emptiedAt_ = -1;
    DropCollectionIfNeed();
    NewDocument();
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
    // The id is fixed before the first attempt so that a retry can tell a row
    // that landed from one that did not; it is what the driver would add.
    if (!hasIdColumn_) document_.AppendNewObjectId("_id");
}

TMongoClient& TMongoWriter::Client() const {
    if (connection_ == nullptr) throw EStilbrook("Not connected to MongoDB.");
    return connection_->Client();
}

void TMongoWriter::Write() {
    TMongoClient& client = Client();
    EnsureId();
    std::string lostReason;
    if (!client.TryInsert(collection_, document_, lostReason)) {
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
    withId.AppendNewObjectId("_id");
    bson_concat(TBsonAccess::Raw(withId), TBsonAccess::Raw(document_));
    document_ = std::move(withId);
}

/// Returns once the row is stored; raises EConnectionLost when the server
/// stays out of reach through every retry.
void TMongoWriter::RetryLostInsert(TMongoClient& client, std::string reason) {
    const TConfigSettings& settings = TConfigSettings::Current();
    const int attempts = settings.WriteRetries + 1;
    int pauseMs = settings.WriteRetryPauseMs;
    for (int attempt = 2; attempt <= attempts; ++attempt) {
        TLog::GetLogger().Warn("MongoDB at " + client.Server() + " is out of reach (" + reason +
                               "); attempt " + std::to_string(attempt) + " of " +
                               std::to_string(attempts) + " in " + std::to_string(pauseMs) + " ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        pauseMs = std::min(pauseMs * 2, TConfigSettings::kMaxWriteRetryPauseMs);
        if (RetryInsert(client, reason)) return;
    }
    throw EConnectionLost("Lost the connection to MongoDB at " + client.Server() + " after " +
                          std::to_string(attempts) + (attempts == 1 ? " attempt: " : " attempts: ") +
                          reason);
}

/// Whether the row is stored now, by this attempt or by an earlier one whose
/// answer was lost; false with `reason` while the server is out of reach.
bool TMongoWriter::RetryInsert(TMongoClient& client, std::string& reason) {
    try {
        return client.TryInsert(collection_, document_, reason);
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

void TMongoWriter::SetValue(int index, std::string_view value) {
    if (index < 0 || static_cast<std::size_t>(index) >= columns_.size()) {
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    Column& column = columns_[static_cast<std::size_t>(index)];
    if (column.Superseded) return;
    if (value.empty()) {
        document_.AppendNull(column.Key);
        return;
    }
    if (SetExplicitValue(column.Key, value)) return;
    SetByKind(column.Key, *column.Kind, value);
}

bool TMongoWriter::SetExplicitValue(const std::string& key, std::string_view value) {
    if (value.front() == '{' && value.back() == '}') {
        if (auto guid = TMongoValueText::BracedGuid(value)) {
            document_.AppendBinary(key, 4, *guid);
        } else {
            document_.AppendDocument(key, TBsonDocument::FromJson(value));
        }
        return true;
    }
    if (value.front() == '[' && value.back() == ']') {
        SetJsonArray(key, value);
        return true;
    }
    if (value.starts_with("NumberInt")) {
        document_.AppendInt32(key, TMongoValueText::StrictInt32(TMongoValueText::Inner(value)));
        return true;
    }
    if (value.starts_with("NumberLong")) {
        document_.AppendInt64(key, TMongoValueText::StrictInt64(TMongoValueText::Inner(value)));
        return true;
    }
    if (value.starts_with("ISODate")) {
        document_.AppendDateTime(key, ParseIsoDateText(value).ToUnixMilliseconds());
        return true;
    }
    if (auto objectId = TMongoValueText::ObjectIdHex(value)) {
        document_.AppendObjectIdFromHex(key, *objectId);
        return true;
    }
    return false;
}

void TMongoWriter::SetJsonArray(const std::string& key, std::string_view value) {
    // The array is read as the one member of a wrapper object, so text that
    // closes the array early and adds members of its own is refused.
    std::string wrapper = "{\"v\":";
    wrapper.append(value);
    wrapper += "}";
    TBsonDocument parsed = TBsonDocument::FromJson(wrapper);
    if (parsed.Count() != 1 || parsed.TypeOf("v") != TBsonType::Array) {
        throw EStilbrook("Not a JSON array: " + std::string(value));
    }
    document_.AppendArray(key, parsed.GetArray("v"));
}

void TMongoWriter::Classify(FieldKind& kind, std::string_view value) {
    if (!kind.DateKnown) {
        std::string layout = dateParser_->DetectFormat(value);
        kind.DateLayout = IsDateLayout(layout) ? layout : "";
        kind.DateKnown = true;
    }
    if (kind.Number != NumberKind::Unknown) return;
    std::int64_t integer = 0;
    double number = 0;
    bool flag = false;
    if (TMongoValueText::TryStrictInt64(value, integer)) {
        kind.Number = NumberKind::Int64;
    } else if (TMongoValueText::TryFloat(value, decimalSeparator_, number)) {
        kind.Number = NumberKind::Float;
    } else if (TMongoValueText::TryBool(value, flag)) {
        kind.Number = NumberKind::Bool;
    } else {
        kind.Number = NumberKind::NotNumber;
    }
}

void TMongoWriter::SetByKind(const std::string& key, FieldKind& kind, std::string_view value) {
    Classify(kind, value);
    if (!kind.DateLayout.empty()) {
        if (SetDate(key, kind, value)) return;
    } else if (SetNumber(key, kind.Number, value)) {
        return;
    }
    document_.AppendUtf8(key, value);
}

bool TMongoWriter::SetDate(const std::string& key, const FieldKind& kind, std::string_view value) {
    auto date = dateParser_->TryParseWithFormat(value, kind.DateLayout);
    if (!date) return false;
    document_.AppendDateTime(key, date->ToUnixMilliseconds());
    return true;
}

bool TMongoWriter::SetNumber(const std::string& key, NumberKind kind, std::string_view value) {
    std::int64_t integer = 0;
    double number = 0;
    bool flag = false;
    switch (kind) {
        case NumberKind::Int64:
            if (!TMongoValueText::TryStrictInt64(value, integer)) return false;
            document_.AppendInt64(key, integer);
            return true;
        case NumberKind::Float:
            if (!TMongoValueText::TryFloat(value, decimalSeparator_, number)) return false;
            document_.AppendDouble(key, number);
            return true;
        case NumberKind::Bool:
            if (TMongoValueText::TryFloat(value, decimalSeparator_, number)) {
                document_.AppendBool(key, number != 0);
                return true;
            }
            if (!TMongoValueText::TryBool(value, flag)) return false;
            document_.AppendBool(key, flag);
            return true;
        default:
            return false;
    }
}

}  // namespace stilbrook
