/*
 * Frees a libmongoc client and one collection opened from it through their matching destroy calls,
 * and keeps that collection for reuse while the same name is asked for.
 */
#pragma once
// Internal to src/mongo: the libmongoc handles behind a TMongoClient, shared
// with the queries that run on it.

#include <memory>
#include <string>

#include <mongoc/mongoc.h>

#include "mongo/MongoClient.h"
#include "mongo/MongoNames.h"

namespace stilbrook {

struct ClientDeleter {
    void operator()(mongoc_client_t* client) const { mongoc_client_destroy(client); }
};
struct CollectionDeleter {
    void operator()(mongoc_collection_t* collection) const { mongoc_collection_destroy(collection); }
};
using ClientPtr = std::unique_ptr<mongoc_client_t, ClientDeleter>;
using CollectionPtr = std::unique_ptr<mongoc_collection_t, CollectionDeleter>;

struct TMongoClient::Handle {
    // Declared before the collection because members are destroyed in reverse order: libmongoc
    // needs the collection freed before its client.
    ClientPtr client;
    std::string collectionName;
    CollectionPtr collection;

    // The handle keeps ownership, and the pointer lasts until another name is asked for. Only the
    // name is compared, so callers must keep to one database.
    mongoc_collection_t* Collection(const std::string& database, const std::string& name) {
        if (!collection || collectionName != name) {
            TMongoNames::CheckCollection(database, name);
            collection.reset(mongoc_client_get_collection(client.get(), database.c_str(), name.c_str()));
            collectionName = name;
        }
        return collection.get();
    }
};

}  // namespace stilbrook
