/*
 * Carries out insert, update, delete and findAndModify against the in-memory storage. Each handler
 * parses what it can first, then holds the exclusive lock while it changes data, so readers under
 * the shared lock never see a batch half done. The three batch commands run statement by statement
 * and gather counts and errors in an Outcome, which becomes the reply; a CommandError from one
 * statement is recorded instead of failing the command. New documents, whether inserted or
 * upserted, pass through InsertOne, which enforces size, validity and the place of _id.
 */
#include "WriteCommands.h"

#include "BsonFields.h"
#include "BsonValueOrder.h"
#include "CommandError.h"
#include "DocumentProjection.h"
#include "DocumentSorter.h"
#include "DocumentUpdater.h"
#include "QueryMatcher.h"
#include "WireMessage.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace stilbrook::mongoserver {

namespace {

/// Puts _id first, generating an ObjectId when the document has none.
OwnedBson WithId(const bson_t* doc, const bson_value_t* id) {
    OwnedBson out;
    if (id) {
        bson_append_value(out.get(), "_id", 3, id);
    } else {
        bson_oid_t oid;
        bson_oid_init(&oid, nullptr);
        BSON_APPEND_OID(out.get(), "_id", &oid);
    }
    // Appends the elements of doc as they are, so doc must not have an _id of its own or the
    // result would hold two.
    bson_concat(out.get(), doc);
    return out;
}

// Checks the name even when no collection gets created. Storage::Find does no check, so without
// this a delete on a bad name would pass as a delete on a missing collection.
std::string NamespaceOf(const CommandRequest& request) {
    std::string name = request.CollectionName();
    Storage::CheckName(request.Database(), name);
    return name;
}

// The view borrows the request's bytes and must not outlive them. Only the framing is checked
// here, not the elements inside.
void StatementView(std::string_view bytes, bson_t& view) {
    if (!bson_init_static(&view, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        throw CommandError::FailedToParse("invalid write statement");
    }
}

}  // namespace

WriteCommands::WriteCommands(ServerState& state, CommandDispatcher& dispatcher) : state_(state) {
    // Adapts a member function to the dispatcher's handler signature, leaving out the session,
    // which none of these commands use. The handler captures this, so the object must outlive it.
    auto bind = [this](void (WriteCommands::*method)(const CommandRequest&, bson_t*)) {
        return [this, method](const CommandRequest& r, ClientSession&, bson_t* reply) { (this->*method)(r, reply); };
    };
    dispatcher.Register("insert", bind(&WriteCommands::Insert));
    dispatcher.Register("update", bind(&WriteCommands::Update));
    dispatcher.Register("delete", bind(&WriteCommands::Delete));
    dispatcher.Register("findAndModify", bind(&WriteCommands::FindAndModify));
    // Clients may send either spelling, so both lead to the same handler.
    dispatcher.Register("findandmodify", bind(&WriteCommands::FindAndModify));
}

void WriteCommands::AddWriteError(Outcome& outcome, uint32_t index, int code, const std::string& message) {
    bson_t entry;
    // BSON arrays use "0", "1", ... as keys, so the key counts errors while index gives the
    // position in the batch. Failures at statements 2 and 5 get keys "0" and "1".
    std::string key = std::to_string(outcome.errorCount++);
    BSON_APPEND_DOCUMENT_BEGIN(outcome.writeErrors.get(), key.c_str(), &entry);
    BSON_APPEND_INT32(&entry, "index", static_cast<int32_t>(index));
    BSON_APPEND_INT32(&entry, "code", code);
    BSON_APPEND_UTF8(&entry, "errmsg", message.c_str());
    bson_append_document_end(outcome.writeErrors.get(), &entry);
}

void WriteCommands::AppendOutcome(const Outcome& outcome, bool withModified, bson_t* reply) {
    BSON_APPEND_INT32(reply, "n", static_cast<int32_t>(outcome.n));
    if (withModified) BSON_APPEND_INT32(reply, "nModified", static_cast<int32_t>(outcome.modified));
    // The arrays are left out when empty, because clients take the presence of writeErrors as a
    // sign of failure.
    if (outcome.upsertCount > 0) BSON_APPEND_ARRAY(reply, "upserted", outcome.upserted.get());
    if (outcome.errorCount > 0) BSON_APPEND_ARRAY(reply, "writeErrors", outcome.writeErrors.get());
}

// Stores one document, or throws a CommandError before the collection is touched when it is too
// large, malformed or has an array as _id. Both upsert paths use it as well.
void WriteCommands::InsertOne(Collection& collection, std::string_view bytes) {
    if (bytes.size() > static_cast<size_t>(WireMessage::kMaxDocumentSize)) {
        throw CommandError(10334, "BSONObjectTooLarge", "object to insert too large");
    }
    BsonView doc(bytes);
    size_t offset;
    // The first test covers the framing; bson_validate then walks the elements. BSON_VALIDATE_NONE
    // limits it to structure, without extra rules on keys or text.
    if (!doc.Valid() || !bson_validate(doc.get(), BSON_VALIDATE_NONE, &offset)) {
        throw CommandError(22, "InvalidBSON", "invalid BSON document");
    }
    bson_iter_t it;
    if (!bson_iter_init(&it, doc.get()) || !bson_iter_next(&it) || std::string_view(bson_iter_key(&it)) != "_id") {
        // _id missing or not first: MongoDB stores it first.
        bson_iter_t id;
        bool hasId = bson_iter_init_find(&id, doc.get(), "_id");
        OwnedBson rest;
        bson_copy_to_excluding_noinit(doc.get(), rest.get(), "_id", nullptr);
        OwnedBson rebuilt = WithId(rest.get(), hasId ? bson_iter_value(&id) : nullptr);
        // Recurses once at most, since the rebuilt document starts with _id. The second pass
        // repeats the size check, so a generated _id counts: it adds 17 bytes, which takes a
        // 16777200-byte document to 16777217, one over the limit.
        InsertOne(collection, std::string_view(reinterpret_cast<const char*>(rebuilt.Data()), rebuilt.Size()));
        return;
    }
    // An array _id that was not first is caught here too, on the second pass.
    if (BSON_ITER_HOLDS_ARRAY(&it)) throw CommandError(53, "InvalidIdField", "can't use an array for _id");
    collection.Insert(MakeStored(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void WriteCommands::Insert(const CommandRequest& request, bson_t* reply) {
    std::string name = NamespaceOf(request);
    auto documents = request.Documents("documents");
    bool ordered = BsonFields::Boolean(request.Body(), "ordered", true);
    Outcome outcome;
    std::unique_lock lock(state_.storage.Mutex());
    Collection& collection = state_.storage.Obtain(request.Database(), name);
    for (uint32_t i = 0; i < documents.size(); ++i) {
        // One bad document does not undo earlier ones. If only document 2 of 5 fails, an ordered
        // insert stops with n = 2, while an unordered one goes on and ends with n = 4.
        try {
            InsertOne(collection, documents[i]);
            ++outcome.n;
        } catch (const CommandError& e) {
            AddWriteError(outcome, i, e.Code(), e.what());
            if (ordered) break;
        }
    }
    AppendOutcome(outcome, false, reply);
}

void WriteCommands::UpdateOne(Collection& collection, const bson_t* statement, uint32_t index, Outcome& outcome) {
    bson_t filter, update;
    if (!BsonFields::Document(statement, "q", filter)) throw CommandError::FailedToParse("update statement needs q");
    bson_iter_t u;
    // An array in u is an update pipeline. It is told apart before the document lookup so that the
    // client gets a message naming the real cause.
    if (bson_iter_init_find(&u, statement, "u") && BSON_ITER_HOLDS_ARRAY(&u)) {
        throw CommandError(9, "FailedToParse", "update pipelines are not supported by this server");
    }
    if (!BsonFields::Document(statement, "u", update)) throw CommandError::FailedToParse("update statement needs u");
    QueryMatcher matcher(&filter);
    DocumentUpdater updater(&update);
    bool multi = BsonFields::Boolean(statement, "multi");
    if (multi && updater.IsReplacement())
        throw CommandError::FailedToParse("multi update is not supported for replacement-style update");
    // Matches are collected before anything changes, so a document that still matches after its
    // update is not picked up a second time. A limit of -1 asks for all of them.
    auto hits = collection.Matching(matcher, multi ? -1 : 1);
    for (uint64_t seq : hits) {
        BsonView old(*collection.At(seq));
        OwnedBson updated = updater.Apply(old.get(), false);
        ++outcome.n;
        // An update that changes nothing counts as matched but not as modified: setting a field to
        // the value it already has gives n 1 and nModified 0. Comparing sizes first keeps memcmp
        // within both buffers.
        if (updated.Size() == old.get()->len &&
            std::memcmp(updated.Data(), bson_get_data(old.get()), updated.Size()) == 0) {
            continue;
        }
        collection.Replace(seq, MakeStored(updated.Data(), updated.Size()));
        ++outcome.modified;
    }
    if (hits.empty() && BsonFields::Boolean(statement, "upsert")) {
        Upsert(collection, matcher, updater, index, outcome);
    }
}

// The result always has an _id, and callers look it up without a check. It comes from the updated
// document if present there, else from the filter's equalities, else it is a new ObjectId. For
// filter {_id: 7} and replacement {a: 1} the result is {_id: 7, a: 1}.
OwnedBson WriteCommands::UpsertDocument(const QueryMatcher& matcher, const DocumentUpdater& updater) {
    // Updates start from the filter's equalities, as MongoDB does; a
    // replacement keeps only the filter's _id.
    OwnedBson equalities;
    matcher.AppendEqualities(equalities.get());
    OwnedBson inserted = updater.Apply(equalities.get(), true);
    bson_iter_t id;
    if (!bson_iter_init_find(&id, inserted.get(), "_id")) {
        bson_iter_t queryId;
        bool fromQuery = bson_iter_init_find(&queryId, equalities.get(), "_id");
        // WithId builds a separate document, so inserted can be read and then reassigned. queryId
        // points into equalities, which has to stay alive until then.
        inserted = WithId(inserted.get(), fromQuery ? bson_iter_value(&queryId) : nullptr);
    }
    return inserted;
}

void WriteCommands::Upsert(Collection& collection, const QueryMatcher& matcher, const DocumentUpdater& updater,
                           uint32_t index, Outcome& outcome) {
    OwnedBson inserted = UpsertDocument(matcher, updater);
    // Comes before any bookkeeping, so an insert that throws leaves no upserted entry and no
    // count.
    InsertOne(collection, std::string_view(reinterpret_cast<const char*>(inserted.Data()), inserted.Size()));
    bson_iter_t id;
    bson_iter_init_find(&id, inserted.get(), "_id");
    bson_t entry;
    // As with write errors, the key numbers the upserts while index names the statement that
    // caused this one.
    std::string key = std::to_string(outcome.upsertCount++);
    BSON_APPEND_DOCUMENT_BEGIN(outcome.upserted.get(), key.c_str(), &entry);
    BSON_APPEND_INT32(&entry, "index", static_cast<int32_t>(index));
    bson_append_value(&entry, "_id", 3, bson_iter_value(&id));
    bson_append_document_end(outcome.upserted.get(), &entry);
    ++outcome.n;
}

void WriteCommands::Update(const CommandRequest& request, bson_t* reply) {
    std::string name = NamespaceOf(request);
    auto statements = request.Documents("updates");
    bool ordered = BsonFields::Boolean(request.Body(), "ordered", true);
    Outcome outcome;
    std::unique_lock lock(state_.storage.Mutex());
    Collection& collection = state_.storage.Obtain(request.Database(), name);
    for (uint32_t i = 0; i < statements.size(); ++i) {
        try {
            // A statement that fails is reported under its own index, and documents it had already
            // replaced stay replaced.
            bson_t statement;
            StatementView(statements[i], statement);
            UpdateOne(collection, &statement, i, outcome);
        } catch (const CommandError& e) {
            AddWriteError(outcome, i, e.Code(), e.what());
            if (ordered) break;
        }
    }
    AppendOutcome(outcome, true, reply);
}

int64_t WriteCommands::DeleteOne(Collection& collection, const bson_t* statement) {
    bson_t filter;
    if (!BsonFields::Document(statement, "q", filter)) throw CommandError::FailedToParse("delete statement needs q");
    QueryMatcher matcher(&filter);
    auto limit = BsonFields::Integer(statement, "limit").value_or(0);
    // Only a limit of exactly 1 stops at the first match; 0 or a missing limit removes every
    // match. The list is complete before the first removal, so removing cannot disturb the search.
    auto hits = collection.Matching(matcher, limit == 1 ? 1 : -1);
    for (uint64_t seq : hits) collection.Remove(seq);
    return static_cast<int64_t>(hits.size());
}

void WriteCommands::Delete(const CommandRequest& request, bson_t* reply) {
    std::string name = NamespaceOf(request);
    auto statements = request.Documents("deletes");
    bool ordered = BsonFields::Boolean(request.Body(), "ordered", true);
    Outcome outcome;
    std::unique_lock lock(state_.storage.Mutex());
    // Find, not Obtain: a delete must not create the collection.
    Collection* collection = state_.storage.Find(request.Database(), name);
    for (uint32_t i = 0; i < statements.size(); ++i) {
        try {
            bson_t statement;
            StatementView(statements[i], statement);
            // Still parse the statement on a missing collection, so bad filters fail.
            if (collection) {
                outcome.n += DeleteOne(*collection, &statement);
            } else {
                bson_t filter;
                // Building the matcher is the whole check; its constructor throws on a bad filter,
                // and the object is not used further.
                if (BsonFields::Document(&statement, "q", filter)) QueryMatcher check(&filter);
            }
        } catch (const CommandError& e) {
            AddWriteError(outcome, i, e.Code(), e.what());
            if (ordered) break;
        }
    }
    AppendOutcome(outcome, false, reply);
}

/// The document findAndModify acts on: the first match in sort order; 0 for none.
uint64_t WriteCommands::FirstMatch(const Collection& collection, const QueryMatcher& matcher,
                                   const DocumentSorter& sorter) {
    // Without a sort the first hit is the answer, so one is enough. With a sort every match is
    // needed to know which comes first.
    auto hits = collection.Matching(matcher, sorter.Empty() ? 1 : -1);
    if (hits.empty() || sorter.Empty()) return hits.empty() ? 0 : hits.front();
    std::vector<StoredDocument> docs;
    for (uint64_t seq : hits) docs.push_back(collection.At(seq));
    sorter.Sort(docs);
    // The sorter handles documents without their sequence numbers, so the winner is traced back by
    // comparing handles, not contents.
    for (uint64_t seq : hits) {
        if (collection.At(seq) == docs.front()) return seq;
    }
    return 0;
}

void WriteCommands::FindAndModify(const CommandRequest& request, bson_t* reply) {
    const bson_t* body = request.Body();
    std::string name = NamespaceOf(request);
    bson_t filterDoc, sortDoc, fieldsDoc, updateDoc;
    // These bson_t objects live on the stack of this method, and the parsed helpers get pointers
    // to them, so they must stay in scope until the reply is done.
    const bson_t* filter = BsonFields::Document(body, "query", filterDoc) ? &filterDoc : nullptr;
    Modification change{QueryMatcher(filter),
                        DocumentSorter(BsonFields::Document(body, "sort", sortDoc) ? &sortDoc : nullptr), nullptr,
                        false};
    DocumentProjection projection(BsonFields::Document(body, "fields", fieldsDoc) ? &fieldsDoc : nullptr);
    bool remove = BsonFields::Boolean(body, "remove");
    bool hasUpdate = BsonFields::Document(body, "update", updateDoc);
    // Equal values mean that both or neither were given, and both cases are refused.
    if (remove == hasUpdate) throw CommandError::FailedToParse("Either an update or remove=true must be specified");
    if (hasUpdate) change.updater = std::make_unique<DocumentUpdater>(&updateDoc);
    change.upsert = BsonFields::Boolean(body, "upsert");

    // Parsing is finished by now, so a malformed command fails without taking the lock or creating
    // the collection.
    std::unique_lock lock(state_.storage.Mutex());
    Collection& collection = state_.storage.Obtain(request.Database(), name);
    bson_t lastError;
    // While lastError is open, libbson allows no other append to reply. That is why Modify
    // receives the child document and value is added only after it is closed.
    BSON_APPEND_DOCUMENT_BEGIN(reply, "lastErrorObject", &lastError);
    auto [before, after] = Modify(collection, change, &lastError);
    bson_append_document_end(reply, &lastError);
    // The handle is empty when there is nothing to show, such as the old document after an upsert
    // or either one when nothing matched; the reply then has a null value.
    const StoredDocument& value = BsonFields::Boolean(body, "new") ? after : before;
    if (!value) {
        BSON_APPEND_NULL(reply, "value");
        return;
    }
    BsonView view(*value);
    bson_t projected;
    BSON_APPEND_DOCUMENT_BEGIN(reply, "value", &projected);
    projection.Apply(view.get(), &projected);
    bson_append_document_end(reply, &projected);
}

// Returns the document before and after the change. A removal leaves the second empty, an upsert
// the first, and no match without an upsert leaves both empty. The caller must hold the exclusive
// lock from the search through the change.
std::pair<StoredDocument, StoredDocument> WriteCommands::Modify(Collection& collection, const Modification& change,
                                                                bson_t* lastError) {
    uint64_t seq = FirstMatch(collection, change.matcher, change.sorter);
    // Sequence number 0 stands for no match, so this relies on no stored document having it. The
    // handle is taken before the change because the old document may still be needed for the
    // reply.
    StoredDocument before = seq ? collection.At(seq) : nullptr;
    StoredDocument after;
    // Without an updater there is nothing to insert, so a removal ignores the upsert option.
    bool upserting = !seq && change.upsert && change.updater;
    BSON_APPEND_INT32(lastError, "n", (seq || upserting) ? 1 : 0);
    if (seq && !change.updater) {
        collection.Remove(seq);
    } else if (seq) {
        BsonView old(*before);
        OwnedBson updated = change.updater->Apply(old.get(), false);
        after = MakeStored(updated.Data(), updated.Size());
        collection.Replace(seq, after);
    } else if (upserting) {
        OwnedBson inserted = UpsertDocument(change.matcher, *change.updater);
        InsertOne(collection, std::string_view(reinterpret_cast<const char*>(inserted.Data()), inserted.Size()));
        after = MakeStored(inserted.Data(), inserted.Size());
        bson_iter_t id;
        // Needs no check, because UpsertDocument guarantees an _id.
        bson_iter_init_find(&id, inserted.get(), "_id");
        bson_append_value(lastError, "upserted", -1, bson_iter_value(&id));
    }
    // Reported for updates and upserts only: true when a document was found, false when one was
    // inserted or nothing matched. Removals leave the field out.
    if (change.updater) BSON_APPEND_BOOL(lastError, "updatedExisting", seq != 0);
    return {before, after};
}

}  // namespace stilbrook::mongoserver
