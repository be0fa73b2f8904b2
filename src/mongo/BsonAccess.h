#pragma once

// Internal to src/mongo: the only way from a TBsonDocument to its libbson
// handle, so that libbson stays out of every header the rest of the system
// includes.

#include <bson/bson.h>

#include "mongo/BsonDocument.h"

namespace stilbrook {

class TBsonAccess {
public:
    static bson_t* Raw(TBsonDocument& document) { return document.Handle(); }
    static const bson_t* Raw(const TBsonDocument& document) { return document.Handle(); }
    /// Takes ownership of a handle made by bson_new / bson_copy / bson_new_from_data.
    static TBsonDocument Adopt(bson_t* handle) { return TBsonDocument(handle); }
};

}  // namespace stilbrook
