#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stilbrook {

class TMongoConnection;

/// What the target server holds: databases, the collections of the logon
/// database and the field names of a collection. Every list belongs to the
/// caller.
class TMongoDictionary {
public:
    explicit TMongoDictionary(TMongoConnection* connection = nullptr) : connection_(connection) {}
    virtual ~TMongoDictionary() = default;

    void SetConnection(TMongoConnection* connection) { connection_ = connection; }

    /// The "name" of every entry of listDatabases, in order.
    virtual std::vector<std::string> GetDatabases();
    virtual std::string GetDatabaseName() const;
    /// The collections of the connection's database (first batch).
    virtual std::vector<std::string> GetCollections();
    /// The top-level fields of the collection's first document, in document
    /// order; empty for an empty collection. Errors are logged, not raised.
    virtual std::vector<std::string> GetFieldNames(const std::string& collection);
    /// The documents of a collection (0 when it does not exist); -1 when the
    /// server cannot say.
    virtual std::int64_t CountDocuments(const std::string& collection);

private:
    TMongoConnection& Connection() const;

    TMongoConnection* connection_;
};

}  // namespace stilbrook
