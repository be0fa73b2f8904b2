#pragma once

#include "platform/GlobalSlot.h"

namespace stilbrook {

class TDBObjectFactory;

/// The database object factory of the process.
class TDBGlobalStore {
public:
    static TGlobalSlot<TDBObjectFactory>& DBObjectFactory();
};

}  // namespace stilbrook
