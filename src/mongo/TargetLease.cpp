#include "mongo/TargetLease.h"

#include <ctime>
#include <random>
#include <unistd.h>

#include "log/Log.h"
#include "log/Logger.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoCommandError.h"
#include "mongo/MongoQuery.h"
#include "platform/HostAddress.h"

namespace stilbrook {

namespace {

constexpr std::int32_t kDuplicateKey = 11000;

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string NewToken() {
    std::random_device random;
    std::string token = std::to_string(::getpid()) + "-";
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) token += kDigits[random() % 16];
    return token;
}

std::string UtcText(std::int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

/// The first write error of an answer to "update": its code, with its
/// message in `message`; 0 when there is none.
std::int32_t FirstWriteError(const TBsonDocument& answer, std::string& message) {
    if (!answer.Has("writeErrors")) return 0;
    TBsonDocument errors = answer.GetArray("writeErrors");
    for (const auto& key : errors.Keys()) {
        TBsonDocument error = errors.GetDocument(key);
        message = error.Has("errmsg") ? error.GetString("errmsg") : "";
        return static_cast<std::int32_t>(error.GetInt64("code"));
    }
    return 0;
}

/// Runs one update of the lease collection; answers the documents it matched
/// or made, and raises for a write error other than a duplicate key, which
/// answers -1.
std::int64_t RunUpdate(TMongoClient& client, const TBsonDocument& filter, const TBsonDocument& change,
                       bool upsert) {
    TBsonDocument statement;
    statement.AppendDocument("q", filter);
    statement.AppendDocument("u", change);
    statement.AppendBool("upsert", upsert);
    TBsonDocument statements;
    statements.AppendDocument("0", statement);
    TBsonDocument command;
    command.AppendUtf8("update", TTargetLease::kCollection);
    command.AppendArray("updates", statements);
    TBsonDocument answer = client.RunCommand(command);
    std::string message;
    std::int32_t code = FirstWriteError(answer, message);
    if (code == kDuplicateKey) return -1;
    if (code != 0) throw EMongoCommandError("Command \"update\" failed: " + message, code);
    return answer.Has("n") ? answer.GetInt64("n") : 0;
}

}  // namespace

TTargetLease::TTargetLease(TMongoClient& client, const TLoadTarget& target, std::chrono::seconds length)
    : target_(target), length_(length), token_(NewToken()) {
    if (!TryTake(client)) {
        throw ETargetBusy(target_.Describe() + " is being loaded by another run (" + Holder(client) + ")");
    }
    // The whole collection's claim and its ranges' claims exclude each
    // other; two taken at once both see the other and both give way.
    std::string other = OtherKindHolder(client);
    if (!other.empty()) {
        Release(client);
        throw ETargetBusy(target_.Describe() + " is being loaded by another run (" + other + ")");
    }
    renewAt_ = std::chrono::steady_clock::now() + length_ / 3;
}

std::string TTargetLease::OtherKindHolder(TMongoClient& client) const {
    TBsonDocument live;
    live.AppendDateTime("$gt", NowMs());
    TBsonDocument filter;
    if (target_.Share.empty()) {
        std::string prefix;
        for (char c : target_.Collection + " [") {
            if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) prefix += '\\';
            prefix += c;
        }
        TBsonDocument pattern;
        pattern.AppendUtf8("$regex", "^" + prefix);
        filter.AppendDocument("_id", pattern);
    } else {
        filter.AppendUtf8("_id", target_.Collection);
    }
    filter.AppendDocument("expires", live);
    TMongoQuery query(client, kCollection, filter, TBsonDocument());
    TBsonDocument lease;
    if (!query.Next(lease)) return {};
    std::string what = lease.GetString("_id") == target_.Collection ? "the whole collection" : lease.GetString("_id");
    return what + ": user " + lease.GetString("user") + " on " + lease.GetString("host") + ", process " +
           std::to_string(lease.GetInt64("pid")) + ", until " + UtcText(lease.GetDateTime("expires")) +
           " unless renewed";
}

bool TTargetLease::TryTake(TMongoClient& client) {
    std::int64_t now = NowMs();
    TBsonDocument before;
    before.AppendDateTime("$lt", now);
    TBsonDocument expired;
    expired.AppendDocument("expires", before);
    TBsonDocument ours;
    ours.AppendUtf8("token", token_);
    TBsonDocument either;
    either.AppendDocument("0", expired);
    either.AppendDocument("1", ours);
    TBsonDocument filter;
    filter.AppendUtf8("_id", target_.LeaseId());
    filter.AppendArray("$or", either);

    TBsonDocument holder;
    holder.AppendUtf8("host", LocalHostName());
    holder.AppendUtf8("user", LocalUserName());
    holder.AppendInt64("pid", ::getpid());
    holder.AppendDateTime("since", now);
    holder.AppendDateTime("expires", now + std::chrono::milliseconds(length_).count());
    holder.AppendUtf8("token", token_);
    TBsonDocument change;
    change.AppendDocument("$set", holder);
    // Only an expired lease, or none, lets the upsert through; a live one
    // makes it insert a second document of the same _id, which is refused.
    return RunUpdate(client, filter, change, true) >= 0;
}

void TTargetLease::Renew(TMongoClient& client) {
    auto now = std::chrono::steady_clock::now();
    TBsonDocument filter;
    filter.AppendUtf8("_id", target_.LeaseId());
    filter.AppendUtf8("token", token_);
    TBsonDocument expires;
    expires.AppendDateTime("expires", NowMs() + std::chrono::milliseconds(length_).count());
    TBsonDocument change;
    change.AppendDocument("$set", expires);
    std::int64_t matched = 0;
    try {
        matched = RunUpdate(client, filter, change, false);
    } catch (const std::exception& error) {
        // The writes meet a server out of reach themselves; the lease is
        // tried again soon.
        TLog::GetLogger().Debug(std::string("Renewing the lease failed: ") + error.what());
        renewAt_ = now + length_ / 6;
        return;
    }
    if (matched <= 0) {
        throw ETargetBusy("The lease of " + target_.Describe() + " expired while this run was held up, and " +
                          Holder(client) + " took it");
    }
    renewAt_ = now + length_ / 3;
}

void TTargetLease::Release(TMongoClient& client) noexcept {
    try {
        TBsonDocument filter;
        filter.AppendUtf8("_id", target_.LeaseId());
        filter.AppendUtf8("token", token_);
        client.Delete(kCollection, filter, true);
    } catch (const std::exception& error) {
        TLog::GetLogger().Warn("Could not release the lease of " + target_.Describe() + " (" + error.what() +
                               "); it expires on its own");
    }
}

std::string TTargetLease::Holder(TMongoClient& client) const {
    try {
        TBsonDocument filter;
        filter.AppendUtf8("_id", target_.LeaseId());
        TMongoQuery query(client, kCollection, filter, TBsonDocument());
        TBsonDocument lease;
        if (!query.Next(lease)) return "another run";
        return "user " + lease.GetString("user") + " on " + lease.GetString("host") + ", process " +
               std::to_string(lease.GetInt64("pid")) + ", since " + UtcText(lease.GetDateTime("since")) +
               ", until " + UtcText(lease.GetDateTime("expires")) + " unless renewed";
    } catch (const std::exception&) {
        return "another run";
    }
}

}  // namespace stilbrook
