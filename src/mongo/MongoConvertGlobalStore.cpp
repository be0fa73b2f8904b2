#include "mongo/MongoConvertGlobalStore.h"

namespace stilbrook {

TGlobalSlot<TMongoConvertObjectFactory>& TMongoConvertGlobalStore::MongoConvertObjectFactory() {
    static TGlobalSlot<TMongoConvertObjectFactory> slot("MongoDB convert object factory");
    return slot;
}

}  // namespace stilbrook
