#include "mongo/LoadState.h"

#include <chrono>

#include "mongo/BsonAccess.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoCommandError.h"
#include "platform/HostAddress.h"

namespace stilbrook {

std::optional<TLoadState::TMark> TLoadState::Read(const std::string& item) {
    TBsonDocument filter;
    filter.AppendUtf8("_id", item);
    TBsonDocument command;
    command.AppendUtf8("find", kCollection);
    command.AppendDocument("filter", filter);
    command.AppendInt32("limit", 1);
    TBsonDocument batch = client_.RunCommand(command).GetDocument("cursor").GetArray("firstBatch");
    for (const auto& key : batch.Keys()) {
        TBsonDocument state = batch.GetDocument(key);
        return TMark{state.GetString("column"), state.GetString("kind"), state.GetString("mark")};
    }
    return std::nullopt;
}

void TLoadState::Write(const std::string& item, const std::string& source, const TMark& mark) {
    using namespace std::chrono;
    TBsonDocument state;
    state.AppendUtf8("source", source);
    state.AppendUtf8("column", mark.Column);
    state.AppendUtf8("kind", mark.Kind);
    state.AppendUtf8("mark", mark.Value);
    state.AppendDateTime("at", duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    state.AppendUtf8("host", LocalHostName());
    TBsonDocument filter;
    filter.AppendUtf8("_id", item);
    TBsonDocument statement;
    statement.AppendDocument("q", filter);
    statement.AppendDocument("u", state);
    statement.AppendBool("upsert", true);
    TMongoClient::TInsertOutcome outcome = client_.UpsertOrdered(kCollection, {TBsonAccess::Raw(statement)});
    if (!outcome.LostReason.empty()) {
        throw EMongoCommandError("Lost the connection to MongoDB at " + client_.Server() + ": " + outcome.LostReason,
                                 0);
    }
    if (outcome.RefusedIndex >= 0) throw EMongoCommandError(outcome.RefusedMessage, outcome.RefusedCode);
}

}  // namespace stilbrook
