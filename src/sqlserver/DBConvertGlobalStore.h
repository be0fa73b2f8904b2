#pragma once

#include "platform/GlobalSlot.h"

namespace stilbrook {

class TDBConvertObjectFactory;

/// The database convert object factory of the process.
class TDBConvertGlobalStore {
public:
    static TGlobalSlot<TDBConvertObjectFactory>& DBConvertObjectFactory();
};

}  // namespace stilbrook
