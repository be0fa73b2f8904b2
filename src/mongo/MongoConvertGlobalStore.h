#pragma once

#include "platform/GlobalSlot.h"

namespace stilbrook {

class TMongoConvertObjectFactory;

/// The MongoDB convert object factory of the process.
class TMongoConvertGlobalStore {
public:
    static TGlobalSlot<TMongoConvertObjectFactory>& MongoConvertObjectFactory();
};

}  // namespace stilbrook
