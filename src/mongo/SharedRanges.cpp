#include "mongo/SharedRanges.h"

#include <chrono>

#include "mongo/BsonAccess.h"
#include "mongo/BsonDocument.h"
#include "mongo/LoadState.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoCommandError.h"
#include "platform/Exceptions.h"
#include "platform/HostAddress.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

constexpr std::int32_t kDuplicateKey = 11000;

}  // namespace

bool TSharedRanges::Read(const std::string& id, const std::string& column, std::vector<std::string>& bounds) {
    TBsonDocument filter;
    filter.AppendUtf8("_id", id);
    TBsonDocument command;
    command.AppendUtf8("find", TLoadState::kCollection);
    command.AppendDocument("filter", filter);
    command.AppendInt32("limit", 1);
    TBsonDocument batch = client_.RunCommand(command).GetDocument("cursor").GetArray("firstBatch");
    for (const auto& key : batch.Keys()) {
        TBsonDocument ranges = batch.GetDocument(key);
        if (!SameText(ranges.GetString("column"), column)) {
            throw EStilbrook("The ranges recorded as \"" + id + "\" are of column " + ranges.GetString("column") +
                             ", not " + column + ": the processes of one job must run the same session.");
        }
        bounds.clear();
        TBsonDocument values = ranges.GetArray("bounds");
        for (const auto& index : values.Keys()) bounds.push_back(values.GetString(index));
        return true;
    }
    return false;
}

std::vector<std::string> TSharedRanges::Bounds(const std::string& item, const std::string& job, int count,
                                               const std::string& column,
                                               const std::function<std::vector<std::string>()>& draw) {
    std::string id = "ranges " + std::to_string(count) + " of " + item + " for job " + job;
    std::vector<std::string> bounds;
    if (Read(id, column, bounds)) return bounds;
    bounds = draw();
    using namespace std::chrono;
    TBsonDocument values;
    for (std::size_t i = 0; i < bounds.size(); ++i) values.AppendUtf8(std::to_string(i), bounds[i]);
    TBsonDocument ranges;
    ranges.AppendUtf8("_id", id);
    ranges.AppendUtf8("column", column);
    ranges.AppendArray("bounds", values);
    ranges.AppendDateTime("at", duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    ranges.AppendUtf8("host", LocalHostName());
    TMongoClient::TInsertOutcome outcome = client_.InsertOrdered(TLoadState::kCollection, {TBsonAccess::Raw(ranges)});
    if (!outcome.LostReason.empty()) {
        throw EMongoCommandError("Lost the connection to MongoDB at " + client_.Server() + ": " + outcome.LostReason,
                                 0);
    }
    // Another process of the job drew them first: its bounds are the job's.
    if (outcome.RefusedCode == kDuplicateKey && Read(id, column, bounds)) return bounds;
    if (outcome.RefusedIndex >= 0) throw EMongoCommandError(outcome.RefusedMessage, outcome.RefusedCode);
    return bounds;
}

}  // namespace stilbrook
