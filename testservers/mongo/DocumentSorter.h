#pragma once

#include "OwnedBson.h"

#include <bson/bson.h>

#include <string>
#include <vector>

namespace stilbrook::mongoserver {

/// Orders documents by a sort document ({a: 1, "b.c": -1}) using
/// MongoDB's value order; a missing field sorts as null.
class DocumentSorter {
public:
    /// definition may be null or empty (keep the natural order). Throws CommandError.
    explicit DocumentSorter(const bson_t* definition);

    bool Empty() const { return keys_.empty(); }
    /// Stable, so equal documents keep insertion order.
    void Sort(std::vector<StoredDocument>& docs) const;

private:
    struct Key {
        std::string path;
        int direction;
    };
    std::vector<Key> keys_;
};

}  // namespace stilbrook::mongoserver
