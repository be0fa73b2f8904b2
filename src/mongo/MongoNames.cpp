#include "mongo/MongoNames.h"

#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

/// A namespace ("database.collection") may hold at most this many bytes.
constexpr std::size_t kMaxNamespace = 255;
constexpr std::size_t kMaxDatabase = 63;

/// A name as messages show it: whole when short, else its start.
std::string Shown(std::string_view name) {
    constexpr std::size_t kShown = 80;
    if (name.size() <= kShown) return std::string(name);
    return std::string(name.substr(0, kShown)) + "... (" + std::to_string(name.size()) + " bytes)";
}

}  // namespace

std::string TMongoNames::CollectionProblem(std::string_view database, std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.find('\0') != std::string_view::npos) return "it holds a NUL character";
    if (name.find('$') != std::string_view::npos) return "it holds \"$\"";
    if (name.front() == '.' || name.back() == '.' || name.find("..") != std::string_view::npos) {
        return "it starts or ends with \".\" or holds \"..\"";
    }
    if (database.size() + 1 + name.size() > kMaxNamespace) {
        return "database and collection name together are longer than 255 bytes";
    }
    return {};
}

std::string TMongoNames::TargetCollectionProblem(std::string_view database, std::string_view name) {
    std::string problem = CollectionProblem(database, name);
    if (!problem.empty()) return problem;
    if (name.starts_with("system.")) return "names starting with \"system.\" are MongoDB's own";
    // A Replace load of "x" stages in "stilbrook.staging.x" and drops what
    // it finds there, so a user collection in that space could be lost.
    if (name.starts_with("stilbrook.")) return "names starting with \"stilbrook.\" are kept for this program's own use";
    return {};
}

std::string TMongoNames::DatabaseProblem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > kMaxDatabase) return "it is longer than 63 bytes";
    if (name.find_first_of(std::string_view("/\\. \"$\0", 7)) != std::string_view::npos) {
        return "it holds one of / \\ . \" $, a blank or a NUL character";
    }
    return {};
}

void TMongoNames::CheckCollection(std::string_view database, std::string_view name) {
    std::string problem = CollectionProblem(database, name);
    if (!problem.empty()) {
        throw EStilbrook("Invalid collection name \"" + Shown(name) + "\": " + problem + ".");
    }
}

void TMongoNames::CheckTargetCollection(std::string_view database, std::string_view name) {
    std::string problem = TargetCollectionProblem(database, name);
    if (!problem.empty()) {
        throw EStilbrook("Invalid collection name \"" + Shown(name) + "\": " + problem + ".");
    }
}

void TMongoNames::CheckDatabase(std::string_view name) {
    std::string problem = DatabaseProblem(name);
    if (!problem.empty()) throw EStilbrook("Invalid database name \"" + Shown(name) + "\": " + problem + ".");
}

}  // namespace stilbrook
