#pragma once

#include "platform/GlobalSlot.h"

namespace stilbrook {

class TMongoObjectFactory;

/// The MongoDB object factory of the process.
class TMongoGlobalStore {
public:
    static TGlobalSlot<TMongoObjectFactory>& MongoObjectFactory();
};

}  // namespace stilbrook
