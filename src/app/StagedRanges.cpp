#include "app/StagedRanges.h"

#include "log/RunLog.h"
#include "mongo/MongoWriter.h"
#include "platform/Exceptions.h"
#include "session/ConvertSession.h"
#include "session/MongoCollectionDestOptions.h"

namespace stilbrook {

namespace {

/// The claim of the whole load, beside the ranges' own ("range 2 of 4").
constexpr const char* kShare = "the ranges of one replace";

}  // namespace

TStagedRanges::TStagedRanges(std::unique_ptr<TConvertSession> session, int item)
    : session_(std::move(session)), item_(item) {}

TStagedRanges::~TStagedRanges() {
    if (writer_ == nullptr) return;
    try {
        writer_->EndRun();
    } catch (const std::exception& error) {
        TRunLog::Warn(std::string("The staging collection of ") + collection_ + " was not settled: " + error.what());
    }
}

std::string TStagedRanges::Start() {
    TMongoCollectionDestOptions* dest = session_->ItemCollection(item_);
    if (dest == nullptr) throw EStilbrook("Only a collection can be replaced in ranges.");
    collection_ = dest->Collection;
    TMongoWriter& writer = dest->MongoWriter();
    writer.SetShare(kShare);
    writer.WriteRangeInto("");
    writer.BeginRun();
    writer_ = &writer;
    writer.BeforeWork();
    return writer.WriteCollection();
}

void TStagedRanges::KeepClaim() {
    if (writer_ != nullptr) writer_->KeepTarget();
}

bool TStagedRanges::Settle(bool verified, std::int64_t written,
                           const std::function<void(const std::string&)>& report) {
    TMongoWriter& writer = *writer_;
    if (verified) {
        std::int64_t held = writer.CountDocuments();
        std::string text = "the collection holds " + std::to_string(held) + " documents, " +
                           std::to_string(written) + " were written into it by its ranges";
        verified = held == written;
        report((verified ? "Verified: " : "NOT VERIFIED: ") + text);
    }
    if (!verified) writer.FailTarget();
    writer.SettleTarget();
    return verified;
}

}  // namespace stilbrook
