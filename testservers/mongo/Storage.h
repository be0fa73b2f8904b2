#pragma once

#include "Collection.h"

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

namespace stilbrook::mongoserver {

/// All databases and collections in memory. Callers hold Mutex() (shared
/// for reads, exclusive for changes) around every use.
class Storage {
public:
    using Database = std::map<std::string, std::unique_ptr<Collection>>;

    std::shared_mutex& Mutex() { return mutex_; }

    Collection* Find(const std::string& db, const std::string& name);
    /// Creates the collection when missing; created tells which happened.
    Collection& Obtain(const std::string& db, const std::string& name, bool* created = nullptr);
    bool Drop(const std::string& db, const std::string& name);
    bool DropDatabase(const std::string& db);
    /// Moves a collection, replacing any at the target. False when the
    /// source does not exist.
    bool Rename(const std::string& fromDb, const std::string& from, const std::string& toDb, const std::string& to);
    const std::map<std::string, Database>& Databases() const { return databases_; }
    const Database* FindDatabase(const std::string& db) const;

    /// Throws InvalidNamespace for names MongoDB refuses.
    static void CheckName(const std::string& db, const std::string& name);

private:
    std::shared_mutex mutex_;
    std::map<std::string, Database> databases_;
};

}  // namespace stilbrook::mongoserver
