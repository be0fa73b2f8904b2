#include "session/ConvertGlobalStore.h"

namespace stilbrook {

TGlobalSlot<TConvertSessionObjectFactory>& TConvertGlobalStore::SessionObjectFactory() {
    static TGlobalSlot<TConvertSessionObjectFactory> slot("Session object factory");
    return slot;
}

TGlobalSlot<TConvertTypeOptions>& TConvertGlobalStore::CommandLineConvertType() {
    static TGlobalSlot<TConvertTypeOptions> slot("Command-line convert type");
    return slot;
}

}  // namespace stilbrook
