#pragma once

#include "platform/GlobalSlot.h"

namespace stilbrook {

class TConvertSessionObjectFactory;

/// The session kinds of the product, one table for the process: the wizard
/// and the desktop windows read it, as they read the class registry.
class TConvertGlobalStore {
public:
    static TGlobalSlot<TConvertSessionObjectFactory>& SessionObjectFactory();
};

}  // namespace stilbrook
