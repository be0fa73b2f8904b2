#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace stilbrook {

/// How a destination field name becomes a place in a document, one rule for
/// the map pages, the session files and the writer:
/// - "/" is stored as "_" ("profile/birth" is the field "profile_birth");
/// - "." is a path, as in MongoDB's own queries: "address.city" is the field
///   "city" of the embedded document "address", and "address.city" beside
///   "address.zip" fill one "address".
/// A map is refused when two fields land in the same place, when a field
/// holds a value and also the document of a path, or when a name or a part
/// of a path is empty.
class TFieldPaths {
public:
    /// The name as it is stored: every "/" written "_".
    static std::string StoredName(std::string_view name);
    /// The parts of the stored name's path ("a.b" -> a, b).
    static std::vector<std::string> Parts(std::string_view storedName);
    /// What keeps field names from being a map: the field at fault (an
    /// index into the names) and why; no text when there is none.
    struct TProblem {
        std::size_t Field = 0;
        std::string Text;
    };
    /// The first problem of the field names (in column order); `numbers`
    /// gives the number the text shows for each field (default: from 1).
    static TProblem FindProblem(const std::vector<std::string>& names, const std::vector<int>& numbers = {});
    /// Why the field names cannot be a map; empty when they can.
    static std::string MapProblem(const std::vector<std::string>& names) { return FindProblem(names).Text; }
    /// Raises with `MapProblem`'s text, after `what` (the item), when there is one.
    static void CheckMap(const std::vector<std::string>& names, const std::string& what);
};

}  // namespace stilbrook
