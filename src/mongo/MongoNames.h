#pragma once

#include <string>
#include <string_view>

namespace stilbrook {

/// The names MongoDB accepts for databases and collections. A name is
/// checked before it reaches the driver, whose checks end the process
/// rather than answer with an error.
class TMongoNames {
public:
    /// Why MongoDB would refuse `name` as a collection of `database`; empty
    /// when it takes it.
    static std::string CollectionProblem(std::string_view database, std::string_view name);
    /// As `CollectionProblem`, for a collection to write into: MongoDB's own
    /// "system." collections are refused, and so are the "stilbrook."
    /// collections where this program keeps its staging loads and leases.
    static std::string TargetCollectionProblem(std::string_view database, std::string_view name);
    /// Why MongoDB would refuse `name` as a database; empty when it takes it.
    static std::string DatabaseProblem(std::string_view name);
    /// Raise "Invalid collection name "<name>": <why>." unless it is valid.
    static void CheckCollection(std::string_view database, std::string_view name);
    /// As `CheckCollection`, with the rules of `TargetCollectionProblem`.
    static void CheckTargetCollection(std::string_view database, std::string_view name);
    static void CheckDatabase(std::string_view name);
};

}  // namespace stilbrook
