#include "mongo/LoadState.h"

#include <chrono>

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
    TBsonDocument statements;
    statements.AppendDocument("0", statement);
    TBsonDocument command;
    command.AppendUtf8("update", kCollection);
    command.AppendArray("updates", statements);
    TBsonDocument answer = client_.RunCommand(command);
    if (answer.Has("writeErrors")) {
        TBsonDocument errors = answer.GetArray("writeErrors");
        for (const auto& key : errors.Keys()) {
            TBsonDocument error = errors.GetDocument(key);
            throw EMongoCommandError("Command \"update\" failed: " + error.GetString("errmsg"),
                                     static_cast<std::int32_t>(error.GetInt64("code")));
        }
    }
}

}  // namespace stilbrook
