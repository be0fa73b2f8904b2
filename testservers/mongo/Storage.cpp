/*
 * Keeps collections in a two-level map, database name to collection name, with each collection
 * owned by its map slot. A database exists only while it holds a collection: it appears with its
 * first one and is erased with its last. Pointers handed out by lookups therefore die when the
 * collection is dropped or replaced.
 */
#include "Storage.h"

#include "CommandError.h"

namespace stilbrook::mongoserver {

void Storage::CheckName(const std::string& db, const std::string& name) {
    bool badDb = db.empty() || db.find_first_of("/\\. \"$") != std::string::npos;
    bool badName =
        name.empty() || name.find('$') != std::string::npos || name[0] == '.' || name.find('\0') != std::string::npos;
    if (badDb || badName) {
        throw CommandError(73, "InvalidNamespace", "Invalid namespace specified '" + db + "." + name + "'");
    }
}

Collection* Storage::Find(const std::string& db, const std::string& name) {
    // Uses find, not operator[], so that a lookup never creates an empty database.
    auto d = databases_.find(db);
    if (d == databases_.end()) return nullptr;
    auto c = d->second.find(name);
    return c == d->second.end() ? nullptr : c->second.get();
}

Collection& Storage::Obtain(const std::string& db, const std::string& name, bool* created) {
    if (Collection* existing = Find(db, name)) {
        if (created) *created = false;
        return *existing;
    }
    // Comes before operator[] below, so that a refused name leaves no entry behind.
    CheckName(db, name);
    if (created) *created = true;
    auto& slot = databases_[db][name];
    slot = std::make_unique<Collection>(db + "." + name);
    return *slot;
}

bool Storage::Drop(const std::string& db, const std::string& name) {
    auto d = databases_.find(db);
    if (d == databases_.end() || d->second.erase(name) == 0) return false;
    if (d->second.empty()) databases_.erase(d);
    return true;
}

bool Storage::Rename(const std::string& fromDb, const std::string& from, const std::string& toDb,
                     const std::string& to) {
    auto d = databases_.find(fromDb);
    if (d == databases_.end()) return false;
    auto c = d->second.find(from);
    if (c == d->second.end()) return false;
    // Checked while the source is still in place, so a refused target name leaves it untouched.
    CheckName(toDb, to);
    std::unique_ptr<Collection> moved = std::move(c->second);
    // The source is erased before the target is written, so renaming a collection to its own name
    // works: even if its database goes with it, the assignment below creates both again.
    d->second.erase(c);
    if (d->second.empty()) databases_.erase(d);
    moved->SetNamespace(toDb + "." + to);
    databases_[toDb][to] = std::move(moved);
    return true;
}

bool Storage::DropDatabase(const std::string& db) {
    return databases_.erase(db) > 0;
}

const Storage::Database* Storage::FindDatabase(const std::string& db) const {
    auto d = databases_.find(db);
    return d == databases_.end() ? nullptr : &d->second;
}

}  // namespace stilbrook::mongoserver
