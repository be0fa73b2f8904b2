/*
 * Declares a command group whose constructor registers its private handlers with the dispatcher;
 * clients reach them only by command name, and each handler fills the reply it is given.
 */
#pragma once

#include "CommandDispatcher.h"

namespace stilbrook::mongoserver {

/// Databases, collections and indexes: listDatabases, listCollections,
/// create, drop, dropDatabase, renameCollection, createIndexes, listIndexes,
/// dropIndexes.
class CatalogCommands {
public:
    CatalogCommands(ServerState& state, CommandDispatcher& dispatcher);

private:
    void ListDatabases(const CommandRequest& request, bson_t* reply);
    void ListCollections(const CommandRequest& request, bson_t* reply);
    void Create(const CommandRequest& request, bson_t* reply);
    void Drop(const CommandRequest& request, bson_t* reply);
    void DropDatabase(const CommandRequest& request, bson_t* reply);
    void CreateIndexes(const CommandRequest& request, bson_t* reply);
    void ListIndexes(const CommandRequest& request, bson_t* reply);
    void DropIndexes(const CommandRequest& request, bson_t* reply);
    void RenameCollection(const CommandRequest& request, bson_t* reply);

    // Held by reference, so the server state must outlive this object. Its storage is shared, and
    // handlers lock the storage mutex before touching it.
    ServerState& state_;
};

}  // namespace stilbrook::mongoserver
