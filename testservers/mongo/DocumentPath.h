#pragma once

#include <bson/bson.h>

#include <string_view>
#include <vector>

namespace stilbrook::mongoserver {

/// Resolves dotted paths ("a.b.c") the way MongoDB queries do: a path step
/// into an array looks inside each of its documents, and a numeric step
/// indexes the array.
class DocumentPath {
public:
    /// All values the path reaches; empty when the field is missing. The
    /// values point into doc.
    static std::vector<bson_value_t> Collect(const bson_t* doc, std::string_view path);
    /// The first value the path reaches without looking into arrays of
    /// documents; false when missing.
    static bool FindFirst(const bson_t* doc, std::string_view path, bson_value_t& out);
};

}  // namespace stilbrook::mongoserver
