#include "sqlserver/DBGlobalStore.h"

namespace stilbrook {

TGlobalSlot<TDBObjectFactory>& TDBGlobalStore::DBObjectFactory() {
    static TGlobalSlot<TDBObjectFactory> slot("Database object factory");
    return slot;
}

}  // namespace stilbrook
