#include "session/ConvertGlobalStore.h"

namespace stilbrook {

TGlobalSlot<TConvertSessionObjectFactory>& TConvertGlobalStore::SessionObjectFactory() {
    static TGlobalSlot<TConvertSessionObjectFactory> slot("Session object factory");
    return slot;
}

}  // namespace stilbrook
