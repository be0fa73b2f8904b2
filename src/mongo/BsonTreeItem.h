#pragma once

#include <string>
#include <vector>

namespace stilbrook {

class TBsonDocument;

/// A document as the query window's tree shows it: one item per member,
/// embedded documents and arrays holding their members as children, every
/// other value written as the shell writes it (NumberLong(12),
/// ISODate("..."), ...), so the tree and the JSON text agree value for value.
struct TBsonTreeItem {
    std::string Key;
    /// The shell text of a plain value; "{ n fields }" or "[ n items ]" for
    /// a document or an array.
    std::string Value;
    /// "String", "Int32", "Int64", "Double", "Decimal128", "Boolean", "Date",
    /// "ObjectId", "Binary", "Null", "Object", "Array", ...
    std::string Type;
    std::vector<TBsonTreeItem> Children;

    /// The members of `document`, in the document's order.
    static std::vector<TBsonTreeItem> Members(const TBsonDocument& document);
};

}  // namespace stilbrook
