// The batch path of TMongoWriter: documents collect in one buffer while the
// previous batch is inserted on a thread of its own, and every answer is
// settled on the row loop's thread, row by row and in order.
#include "log/Log.h"
#include "log/Logger.h"
#include "log/RunLog.h"
#include "mongo/BsonAccess.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoCommandError.h"
#include "mongo/DocumentExtension.h"
#include "mongo/MongoWriter.h"

#include <bson/bson.h>

namespace stilbrook {

namespace {

/// A batch is sent before it grows past this, under MongoDB's 16 MB limit of
/// one document and well under its 48 MB limit of one message.
constexpr std::size_t kMaxBatchBytes = 16 * 1024 * 1024;
constexpr std::size_t kMaxMergeBatchBytes = 15 * 1024 * 1024;
/// MongoDB's limit of one document, and what the driver answers for a larger
/// one: it refuses a whole insert that holds one, so such a document is
/// refused here, alone, as it would be when sent on its own.
constexpr std::size_t kMaxDocumentBytes = 16 * 1024 * 1024;
constexpr std::int32_t kDocumentTooLarge = 18;

}  // namespace

void TMongoWriter::AddToBatch(const TBsonDocument& row) {
    const bson_t* document = TBsonAccess::Raw(row);
    if (document->len > kMaxDocumentBytes) {
        throw EMongoCommandError("Command \"insert\" failed: Document 0 is too large for the cluster. Document is " +
                                     std::to_string(document->len) + " bytes, max is " +
                                     std::to_string(kMaxDocumentBytes) + ".",
                                 kDocumentTooLarge);
    }
    // A merge's statements travel inside one "update" command, which MongoDB
    // takes up to 16 MB and a little: their keys in the array need room.
    std::size_t maxBytes = merging_ ? kMaxMergeBatchBytes : kMaxBatchBytes;
    if (!batch_.Empty() && batch_.Bytes() + document->len > maxBytes) SendInBackground();
    batch_.Add(document);
    ++queued_;
    if (batch_.Size() >= static_cast<std::size_t>(batchSize_)) SendInBackground();
}

std::int64_t TMongoWriter::GetBatchFirstPending() const {
    if (!sending_->Documents.Empty()) return sending_->First;
    return queued_ - static_cast<std::int64_t>(batch_.Size());
}

void TMongoWriter::SendInBackground() {
    if (SettleInFlight()) return;
    QueueForSending();
    TMongoClient& client = Client();
    const std::vector<const _bson_t*>& views = sending_->Documents.Views();
    sending_->Reply = std::async(std::launch::async, [&client, &views, this] {
        return Send(client, views);
    });
}

void TMongoWriter::QueueForSending() {
    TMongoBatch& documents = sending_->Documents;
    if (documents.Empty()) {
        sending_->First = GetBatchFirstPending();
        documents.Swap(batch_);
    } else {
        // What a refused row left behind goes first.
        documents.Append(batch_);
    }
    batch_.Clear();
}

void TMongoWriter::FlushBatch() {
    if (SettleInFlight()) return;
    QueueForSending();
    SendNow();
}

bool TMongoWriter::SettleInFlight() {
    if (!sending_->Reply.valid()) return false;
    TMongoClient::TInsertOutcome outcome = sending_->Reply.get();
    if (!outcome.LostReason.empty()) {
        RecoverBatch(std::move(outcome.LostReason));
        return SendNow();
    }
    return Settle(outcome);
}

void TMongoWriter::WaitForInFlight() const {
    if (sending_->Reply.valid()) sending_->Reply.wait();
}

bool TMongoWriter::SendNow() {
    TMongoClient& client = Client();
    while (!sending_->Documents.Empty()) {
        TMongoClient::TInsertOutcome outcome = Send(client, sending_->Documents.Views());
        if (!outcome.LostReason.empty()) {
            RecoverBatch(std::move(outcome.LostReason));
            continue;
        }
        if (Settle(outcome)) return true;
    }
    return false;
}

bool TMongoWriter::Settle(TMongoClient::TInsertOutcome& outcome) {
    writtenCount_ += static_cast<std::int64_t>(outcome.Stored);
    if (merging_) {
        upserts_.Inserted += static_cast<std::int64_t>(outcome.Inserted);
        upserts_.Updated += static_cast<std::int64_t>(outcome.Modified);
        upserts_.Unchanged += static_cast<std::int64_t>(outcome.Stored - outcome.Inserted - outcome.Modified);
    }
    TSending& sending = *sending_;
    if (outcome.RefusedIndex < 0) {
        sending.Documents.Clear();
        return false;
    }
    // The rest waits: the row loop decides whether it goes.
    refused_.push_back({sending.First + outcome.RefusedIndex, std::move(outcome.RefusedMessage)});
    if (extension_ != nullptr) extension_->Refused(sending.First + outcome.RefusedIndex);
    sending.Documents.DropFront(static_cast<std::size_t>(outcome.RefusedIndex) + 1);
    sending.First += outcome.RefusedIndex + 1;
    return true;
}

std::vector<TDataWriter::TRefusedRow> TMongoWriter::TakeRefusedRows() {
    std::vector<TRefusedRow> refused;
    refused.swap(refused_);
    return refused;
}

std::int64_t TMongoWriter::DiscardBatch() {
    // What was sent is stored or refused by now, whatever becomes of the rest.
    SettleInFlight();
    auto dropped = static_cast<std::int64_t>(sending_->Documents.Size() + batch_.Size());
    sending_->Documents.Clear();
    batch_.Clear();
    return dropped;
}

void TMongoWriter::RecoverBatch(std::string reason) {
    TMongoClient& client = Client();
    try {
        RetryWhileLost(client, std::move(reason),
                       [&](std::string& why) { return SettleStoredPrefix(client, why); });
    } catch (const EConnectionLost&) {
        // Sent, and the server gone before it said how many it stored.
        unacknowledged_ = static_cast<std::int64_t>(sending_->Documents.Size());
        throw;
    }
}

/// An ordered insert stores a front part of its documents: those found in
/// the collection as sent are counted and dropped, the rest are sent again.
/// False with `reason` while the server is still out of reach.
bool TMongoWriter::SettleStoredPrefix(TMongoClient& client, std::string& reason) {
    TSending& sending = *sending_;
    // Replacements sent again find what they stored: all of them go again.
    if (merging_) {
        if (client.Ping()) return true;
        reason = "no answer to ping";
        return false;
    }
    try {
        std::size_t stored = 0;
        bson_t document;
        while (stored < sending.Documents.Size()) {
            sending.Documents.View(stored, &document);
            if (!client.HoldsExactly(writeCollection_, &document)) break;
            ++stored;
        }
        if (stored > 0) {
            TRunLog::Info("MongoDB at " + client.Server() + " had stored " + std::to_string(stored) +
                          " rows of the batch before it went out of reach");
        }
        writtenCount_ += static_cast<std::int64_t>(stored);
        sending.Documents.DropFront(stored);
        sending.First += static_cast<std::int64_t>(stored);
        return true;
    } catch (const std::exception& lookup) {
        reason = lookup.what();
        return false;
    }
}

}  // namespace stilbrook
