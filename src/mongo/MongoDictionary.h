#pragma once

#include <string>
#include <vector>

namespace stilbrook {

/// The catalogue of the target MongoDB database.
class TMongoDictionary {
public:
    virtual ~TMongoDictionary() = default;

    virtual std::string GetDatabaseName() const = 0;
    virtual std::vector<std::string> GetCollections() = 0;
    /// The known field names of a collection (empty for a new collection).
    virtual std::vector<std::string> GetFieldNames(const std::string& collection) = 0;
};

}  // namespace stilbrook
