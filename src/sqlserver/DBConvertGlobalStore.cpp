#include "sqlserver/DBConvertGlobalStore.h"

namespace stilbrook {

TGlobalSlot<TDBConvertObjectFactory>& TDBConvertGlobalStore::DBConvertObjectFactory() {
    static TGlobalSlot<TDBConvertObjectFactory> slot("Database convert object factory");
    return slot;
}

}  // namespace stilbrook
