#include "mongo/MongoDictionary.h"

#include "log/Log.h"
#include "log/Logger.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoQuery.h"
#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

std::vector<std::string> NamesOf(const TBsonDocument& array) {
    std::vector<std::string> names;
    for (const auto& index : array.Keys()) {
        TBsonDocument entry = array.GetDocument(index);
        if (entry.Has("name")) names.push_back(entry.GetString("name"));
    }
    return names;
}

}  // namespace

TMongoConnection& TMongoDictionary::Connection() const {
    if (connection_ == nullptr) throw EStilbrook("Not connected to MongoDB.");
    return *connection_;
}

std::vector<std::string> TMongoDictionary::GetDatabases() {
    TBsonDocument command;
    command.AppendInt32("listDatabases", 1);
    TBsonDocument answer = Connection().Client().RunAdminCommand(command);
    return answer.Has("databases") ? NamesOf(answer.GetArray("databases")) : std::vector<std::string>{};
}

std::string TMongoDictionary::GetDatabaseName() const { return Connection().Database; }

std::vector<std::string> TMongoDictionary::GetCollections() {
    TBsonDocument command;
    command.AppendInt32("listCollections", 1);
    TBsonDocument answer = Connection().RunCommand(command);
    if (!answer.Has("cursor")) return {};
    TBsonDocument cursor = answer.GetDocument("cursor");
    return cursor.Has("firstBatch") ? NamesOf(cursor.GetArray("firstBatch")) : std::vector<std::string>{};
}

std::vector<std::string> TMongoDictionary::GetFieldNames(const std::string& collection) {
    try {
        // One document in one reply, and no cursor left open on the server.
        TBsonDocument command;
        command.AppendUtf8("find", collection);
        command.AppendInt32("limit", 1);
        command.AppendBool("singleBatch", true);
        TBsonDocument batch = Connection().Client().RunCommand(command).GetDocument("cursor").GetArray("firstBatch");
        for (const auto& key : batch.Keys()) return batch.GetDocument(key).Keys();
    } catch (const std::exception& error) {
        TLog::GetLogger().Debug("TMongoDictionary.GetFieldNames(" + collection + ")" + error.what());
    }
    return {};
}

std::int64_t TMongoDictionary::CountDocuments(const std::string& collection) {
    try {
        return Connection().Client().Count(collection);
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace stilbrook
