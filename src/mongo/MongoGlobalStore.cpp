/*
 * Hands out one process-wide slot, a function-local static built on first use.
 */
#include "mongo/MongoGlobalStore.h"

namespace stilbrook {

TGlobalSlot<TMongoObjectFactory>& TMongoGlobalStore::MongoObjectFactory() {
    static TGlobalSlot<TMongoObjectFactory> slot("MongoDB object factory");
    return slot;
}

}  // namespace stilbrook
