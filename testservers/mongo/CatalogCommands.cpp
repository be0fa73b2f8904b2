/*
 * Answers the commands that list, create, drop and rename databases, collections and indexes. The
 * constructor registers the handlers with the dispatcher; each one reads its arguments from the
 * request, works on the shared storage and fills the reply, or throws CommandError. Listing takes
 * the storage mutex shared and changes take it exclusively, held from the first check to the last
 * change so that no other command slips in between. The two cursor listings collect their
 * documents under the lock and hand them to the cursor registry after releasing it.
 */
#include "CatalogCommands.h"

#include "BsonFields.h"
#include "CommandError.h"
#include "QueryMatcher.h"

#include <mutex>
#include <shared_mutex>

namespace stilbrook::mongoserver {

namespace {

// Produces {v: 2, key: {_id: 1}, name: "_id_"} under the given field. The inner document must be
// closed before the outer one, because libbson builds both inside the parent's buffer.
void AppendIdIndexSpec(bson_t* doc, const char* field) {
    bson_t definition, key;
    BSON_APPEND_DOCUMENT_BEGIN(doc, field, &definition);
    BSON_APPEND_INT32(&definition, "v", 2);
    BSON_APPEND_DOCUMENT_BEGIN(&definition, "key", &key);
    BSON_APPEND_INT32(&key, "_id", 1);
    bson_append_document_end(&definition, &key);
    BSON_APPEND_UTF8(&definition, "name", "_id_");
    bson_append_document_end(doc, &definition);
}

// With nameOnly the entry has just name and type, and a caller's filter then sees only those two
// fields.
StoredDocument CollectionInfo(const std::string& name, bool nameOnly) {
    OwnedBson info;
    BSON_APPEND_UTF8(info.get(), "name", name.c_str());
    BSON_APPEND_UTF8(info.get(), "type", "collection");
    if (!nameOnly) {
        bson_t options, details;
        BSON_APPEND_DOCUMENT_BEGIN(info.get(), "options", &options);
        bson_append_document_end(info.get(), &options);
        BSON_APPEND_DOCUMENT_BEGIN(info.get(), "info", &details);
        BSON_APPEND_BOOL(&details, "readOnly", false);
        bson_append_document_end(info.get(), &details);
        AppendIdIndexSpec(info.get(), "idIndex");
    }
    return MakeStored(info.Data(), info.Size());
}

// Rebuilds the client-facing description from a stored definition. Flags appear only when set, and
// unique is left out for _id_ even if the definition has it.
StoredDocument IndexInfo(const IndexDefinition& index) {
    OwnedBson info;
    BSON_APPEND_INT32(info.get(), "v", 2);
    BsonView key(index.keySpec);
    BSON_APPEND_DOCUMENT(info.get(), "key", key.get());
    BSON_APPEND_UTF8(info.get(), "name", index.name.c_str());
    if (index.unique && index.name != "_id_") BSON_APPEND_BOOL(info.get(), "unique", true);
    if (index.sparse) BSON_APPEND_BOOL(info.get(), "sparse", true);
    return MakeStored(info.Data(), info.Size());
}

// Keeps the key pattern in two forms. For {a: 1, b: -1}, fields becomes "a", "b", while keySpec
// holds the raw BSON with the directions, which IndexInfo returns and DropIndexes compares.
IndexDefinition ParseIndex(const bson_t* definition) {
    IndexDefinition index;
    bson_t key;
    if (!BsonFields::Document(definition, "key", key) || bson_count_keys(&key) == 0) {
        throw CommandError(67, "CannotCreateIndex", "Index keys cannot be empty.");
    }
    auto name = BsonFields::String(definition, "name");
    if (!name || name->empty())
        throw CommandError::FailedToParse("The 'name' field is a required property of an index specification");
    index.name = *name;
    // The key is a view into the request, so its bytes are copied into the definition, which
    // outlives the parsing.
    index.keySpec.assign(reinterpret_cast<const char*>(bson_get_data(&key)), key.len);
    bson_iter_t it;
    bson_iter_init(&it, &key);
    while (bson_iter_next(&it)) index.fields.emplace_back(bson_iter_key(&it));
    index.unique = BsonFields::Boolean(definition, "unique");
    index.sparse = BsonFields::Boolean(definition, "sparse");
    return index;
}

// Returns -1 when no batch size was given, which keeps that case apart from an explicit 0.
int64_t BatchSizeOf(const bson_t* body) {
    bson_t cursor;
    if (!BsonFields::Document(body, "cursor", cursor)) return -1;
    return BsonFields::Integer(&cursor, "batchSize").value_or(-1);
}

}  // namespace

CatalogCommands::CatalogCommands(ServerState& state, CommandDispatcher& dispatcher) : state_(state) {
    // Wraps a member function as a dispatcher handler and drops the session, which none of these
    // commands use. The handlers capture this, so the object must stay alive and in place as long
    // as they can be called.
    auto bind = [this](void (CatalogCommands::*method)(const CommandRequest&, bson_t*)) {
        return [this, method](const CommandRequest& r, ClientSession&, bson_t* reply) { (this->*method)(r, reply); };
    };
    dispatcher.Register("listDatabases", bind(&CatalogCommands::ListDatabases));
    dispatcher.Register("listCollections", bind(&CatalogCommands::ListCollections));
    dispatcher.Register("create", bind(&CatalogCommands::Create));
    dispatcher.Register("drop", bind(&CatalogCommands::Drop));
    dispatcher.Register("dropDatabase", bind(&CatalogCommands::DropDatabase));
    dispatcher.Register("createIndexes", bind(&CatalogCommands::CreateIndexes));
    dispatcher.Register("listIndexes", bind(&CatalogCommands::ListIndexes));
    dispatcher.Register("dropIndexes", bind(&CatalogCommands::DropIndexes));
    dispatcher.Register("renameCollection", bind(&CatalogCommands::RenameCollection));
}

// A database's size is the sum of its stored document sizes, found by scanning every collection
// under the shared lock.
void CatalogCommands::ListDatabases(const CommandRequest& request, bson_t* reply) {
    bson_t filterDoc;
    bool hasFilter = BsonFields::Document(request.Body(), "filter", filterDoc);
    QueryMatcher filter(hasFilter ? &filterDoc : nullptr);
    bool nameOnly = BsonFields::Boolean(request.Body(), "nameOnly");
    std::shared_lock lock(state_.storage.Mutex());
    bson_t list;
    BSON_APPEND_ARRAY_BEGIN(reply, "databases", &list);
    uint32_t index = 0;
    double total = 0;
    for (const auto& [name, collections] : state_.storage.Databases()) {
        double size = 0;
        for (const auto& [collectionName, collection] : collections) {
            collection->Scan([&](uint64_t, const StoredDocument& doc) {
                size += static_cast<double>(doc->size());
                return true;
            });
        }
        OwnedBson entry;
        BSON_APPEND_UTF8(entry.get(), "name", name.c_str());
        if (!nameOnly) {
            BSON_APPEND_DOUBLE(entry.get(), "sizeOnDisk", size);
            // This is about collections and not documents: a database with one collection and no
            // documents has size 0 but is not reported as empty.
            BSON_APPEND_BOOL(entry.get(), "empty", collections.empty());
        }
        // Filtering comes before both the total and the index increment, so totalSize covers only
        // the listed databases and the array keys stay consecutive.
        if (!filter.Matches(entry.get())) continue;
        total += size;
        bson_append_document(&list, std::to_string(index++).c_str(), -1, entry.get());
    }
    bson_append_array_end(reply, &list);
    if (!nameOnly) {
        BSON_APPEND_DOUBLE(reply, "totalSize", total);
        BSON_APPEND_DOUBLE(reply, "totalSizeMb", total / (1024 * 1024));
    }
}

void CatalogCommands::ListCollections(const CommandRequest& request, bson_t* reply) {
    bson_t filterDoc;
    bool hasFilter = BsonFields::Document(request.Body(), "filter", filterDoc);
    QueryMatcher filter(hasFilter ? &filterDoc : nullptr);
    bool nameOnly = BsonFields::Boolean(request.Body(), "nameOnly");
    CursorRegistry::Cursor cursor;
    cursor.ns = request.Database() + ".$cmd.listCollections";
    {
        std::shared_lock lock(state_.storage.Mutex());
        // An unknown database gives an empty listing and no error.
        if (const auto* db = state_.storage.FindDatabase(request.Database())) {
            for (const auto& [name, collection] : *db) {
                auto info = CollectionInfo(name, nameOnly);
                BsonView view(*info);
                // The view reads the bytes owned by info, so the match has to be done before info
                // is moved into the cursor.
                if (filter.Matches(view.get())) cursor.docs.push_back(std::move(info));
            }
        }
    }
    state_.cursors.ReplyFirstBatch(std::move(cursor), BatchSizeOf(request.Body()), false, reply);
}

// Obtain both looks up and creates, and the created flag tells which happened. One exclusive lock
// around it means that of two simultaneous requests for a name only one succeeds.
void CatalogCommands::Create(const CommandRequest& request, bson_t* reply) {
    std::string name = request.CollectionName();
    std::unique_lock lock(state_.storage.Mutex());
    bool created = false;
    state_.storage.Obtain(request.Database(), name, &created);
    if (!created) {
        throw CommandError(48, "NamespaceExists", "Collection " + request.Database() + "." + name + " already exists.");
    }
}

void CatalogCommands::Drop(const CommandRequest& request, bson_t* reply) {
    std::string name = request.CollectionName();
    std::unique_lock lock(state_.storage.Mutex());
    Collection* collection = state_.storage.Find(request.Database(), name);
    if (!collection) throw CommandError::NamespaceNotFound("ns not found");
    // The reply is filled before the drop, because collection points into the storage and must not
    // be used afterwards.
    BSON_APPEND_INT32(reply, "nIndexesWas", static_cast<int32_t>(collection->Indexes().size()));
    BSON_APPEND_UTF8(reply, "ns", collection->Namespace().c_str());
    state_.storage.Drop(request.Database(), name);
}

void CatalogCommands::DropDatabase(const CommandRequest& request, bson_t* reply) {
    std::unique_lock lock(state_.storage.Mutex());
    // Dropping a database that does not exist is no error; the reply just lacks the dropped field.
    if (state_.storage.DropDatabase(request.Database())) {
        BSON_APPEND_UTF8(reply, "dropped", request.Database().c_str());
    }
}

void CatalogCommands::CreateIndexes(const CommandRequest& request, bson_t* reply) {
    std::string name = request.CollectionName();
    bson_t specs;
    if (!BsonFields::Document(request.Body(), "indexes", specs)) {
        throw CommandError::FailedToParse("BSON field 'createIndexes.indexes' is missing but a required field");
    }
    // Every specification is parsed before the lock is taken and the collection obtained, so a
    // malformed one in the list leaves neither a new collection nor some of the indexes behind.
    std::vector<IndexDefinition> indexes;
    bson_iter_t it;
    bson_iter_init(&it, &specs);
    while (bson_iter_next(&it)) {
        bson_t definition;
        const bson_value_t* v = bson_iter_value(&it);
        if (v->value_type != BSON_TYPE_DOCUMENT ||
            !bson_init_static(&definition, v->value.v_doc.data, v->value.v_doc.data_len)) {
            throw CommandError::TypeMismatch("each index specification must be an object");
        }
        indexes.push_back(ParseIndex(&definition));
    }
    std::unique_lock lock(state_.storage.Mutex());
    bool created = false;
    Collection& collection = state_.storage.Obtain(request.Database(), name, &created);
    // The counts show what was really added: with one index present and two new ones requested,
    // the reply says 1 and 3. Equal counts mean that nothing was added.
    auto before = static_cast<int32_t>(collection.Indexes().size());
    for (const auto& index : indexes) collection.CreateIndex(index);
    auto after = static_cast<int32_t>(collection.Indexes().size());
    BSON_APPEND_INT32(reply, "numIndexesBefore", before);
    BSON_APPEND_INT32(reply, "numIndexesAfter", after);
    BSON_APPEND_BOOL(reply, "createdCollectionAutomatically", created);
    if (before == after) BSON_APPEND_UTF8(reply, "note", "all indexes already exist");
}

void CatalogCommands::ListIndexes(const CommandRequest& request, bson_t* reply) {
    std::string name = request.CollectionName();
    CursorRegistry::Cursor cursor;
    cursor.ns = request.Database() + "." + name;
    {
        std::shared_lock lock(state_.storage.Mutex());
        Collection* collection = state_.storage.Find(request.Database(), name);
        // Unlike listCollections, a missing target is an error here. The lock is released as the
        // exception leaves the block.
        if (!collection) throw CommandError::NamespaceNotFound("ns does not exist: " + cursor.ns);
        for (const auto& index : collection->Indexes()) cursor.docs.push_back(IndexInfo(index));
    }
    state_.cursors.ReplyFirstBatch(std::move(cursor), BatchSizeOf(request.Body()), false, reply);
}

// The index argument may be a name, "*" for all, or a key pattern, which is first translated into
// a name. The reply's nIndexesWas is the count before anything is dropped.
void CatalogCommands::DropIndexes(const CommandRequest& request, bson_t* reply) {
    std::string name = request.CollectionName();
    std::unique_lock lock(state_.storage.Mutex());
    Collection* collection = state_.storage.Find(request.Database(), name);
    if (!collection) throw CommandError::NamespaceNotFound("ns not found " + request.Database() + "." + name);
    BSON_APPEND_INT32(reply, "nIndexesWas", static_cast<int32_t>(collection->Indexes().size()));
    auto indexName = BsonFields::String(request.Body(), "index");
    bson_t keySpec;
    if (!indexName && BsonFields::Document(request.Body(), "index", keySpec)) {
        std::string key(reinterpret_cast<const char*>(bson_get_data(&keySpec)), keySpec.len);
        for (const auto& index : collection->Indexes()) {
            // Patterns match byte for byte, so field order, direction and number type all count:
            // {a: 1} stored as int32 differs from the same pattern sent as a double.
            if (index.keySpec == key) indexName = index.name;
        }
    }
    if (indexName == "*") {
        collection->DropAllIndexes();
        return;
    }
    // An argument that gave no name stops at the first test, so the empty optional is never
    // dereferenced.
    if (!indexName || !collection->DropIndex(*indexName)) {
        throw CommandError(27, "IndexNotFound", "index not found with name [" + indexName.value_or("") + "]");
    }
}

namespace {

// Splits at the first dot, because collection names may contain dots and database names may not:
// "shop.orders.old" gives "shop" and "orders.old".
std::pair<std::string, std::string> SplitNamespace(const std::string& ns) {
    auto dot = ns.find('.');
    if (dot == std::string::npos)
        throw CommandError(73, "InvalidNamespace", "Invalid namespace specified '" + ns + "'");
    return {ns.substr(0, dot), ns.substr(dot + 1)};
}

}  // namespace

// Both names are full namespaces, so a collection can also move to another database. The source is
// checked before the target is touched, so a wrong source name never costs the target its data.
void CatalogCommands::RenameCollection(const CommandRequest& request, bson_t* reply) {
    if (request.Database() != "admin") {
        throw CommandError(13, "Unauthorized", "renameCollection may only be run against the admin database.");
    }
    auto fromNs = BsonFields::String(request.Body(), "renameCollection");
    auto toNs = BsonFields::String(request.Body(), "to");
    if (!fromNs || !toNs) throw CommandError::FailedToParse("renameCollection needs the source and 'to' namespaces");
    auto [fromDb, from] = SplitNamespace(*fromNs);
    auto [toDb, to] = SplitNamespace(*toNs);
    std::unique_lock lock(state_.storage.Mutex());
    if (!state_.storage.Find(fromDb, from)) {
        throw CommandError::NamespaceNotFound("Source collection " + *fromNs + " does not exist");
    }
    // This must come before the target check: with dropTarget set, renaming a collection to itself
    // would otherwise drop the source.
    if (*fromNs == *toNs) throw CommandError(20, "IllegalOperation", "Can't rename a collection to itself");
    if (state_.storage.Find(toDb, to)) {
        if (!BsonFields::Boolean(request.Body(), "dropTarget")) {
            throw CommandError(48, "NamespaceExists", "target namespace exists");
        }
        state_.storage.Drop(toDb, to);
    }
    state_.storage.Rename(fromDb, from, toDb, to);
}

}  // namespace stilbrook::mongoserver
