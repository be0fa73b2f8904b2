#pragma once

#include "Storage.h"

#include <string>

namespace stilbrook::mongoserver {

/// Keeps the whole storage in one file across restarts. The file is a
/// sequence of BSON documents: a header, then per collection a description
/// (database, name, indexes, count) followed by its documents byte for byte.
class Snapshot {
public:
    /// Writes atomically (temporary file, then rename). Throws on I/O errors.
    static void Save(Storage& storage, const std::string& path);
    /// Does nothing when the file does not exist; throws when it is damaged.
    static void Load(Storage& storage, const std::string& path);
};

}  // namespace stilbrook::mongoserver
