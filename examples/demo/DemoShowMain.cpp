// Shows what a demo run left in MongoDB: per collection the number of
// documents, the first document as JSON and, when there are more, the last
// one (in a collection filled from several tables, a later table's).
//   stilbrook-demo-show --port N --database demo [--host 127.0.0.1]

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoQuery.h"

namespace {

std::vector<std::string> CollectionNames(stilbrook::TMongoClient& client) {
    stilbrook::TBsonDocument command;
    command.AppendInt32("listCollections", 1);
    stilbrook::TBsonDocument batch = client.RunCommand(command).GetDocument("cursor").GetArray("firstBatch");
    std::vector<std::string> names;
    for (const auto& index : batch.Keys()) names.push_back(batch.GetDocument(index).GetString("name"));
    std::sort(names.begin(), names.end());
    return names;
}

void ShowCollection(stilbrook::TMongoClient& client, const std::string& name) {
    stilbrook::TBsonDocument count;
    count.AppendUtf8("count", name);
    std::int64_t documents = client.RunCommand(count).GetInt64("n");
    std::printf("\n== %s: %lld documents\n", name.c_str(), static_cast<long long>(documents));
    stilbrook::TMongoQuery query(client, name, stilbrook::TBsonDocument(), stilbrook::TBsonDocument(), 1);
    stilbrook::TBsonDocument first;
    if (query.Next(first)) std::printf("%s\n", first.ToJson().c_str());
    if (documents < 2) return;
    stilbrook::TMongoQuery lastQuery(client, name, stilbrook::TBsonDocument(), stilbrook::TBsonDocument(),
                                     stilbrook::TBsonDocument(), documents - 1);
    stilbrook::TBsonDocument last;
    if (lastQuery.Next(last)) std::printf("-- the last of them:\n%s\n", last.ToJson().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    stilbrook::TMongoEndpoint endpoint{"127.0.0.1", 27017, "demo", "", ""};
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        std::string value = argv[i + 1];
        if (option == "--host") endpoint.Host = value;
        if (option == "--port") endpoint.Port = std::stoi(value);
        if (option == "--database") endpoint.Database = value;
    }
    try {
        stilbrook::TMongoClient client(endpoint);
        for (const auto& name : CollectionNames(client)) ShowCollection(client, name);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stilbrook-demo-show: %s\n", error.what());
        return 1;
    }
}
