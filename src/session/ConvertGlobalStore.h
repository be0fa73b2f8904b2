#pragma once

#include "platform/GlobalSlot.h"

namespace stilbrook {

class TConvertSessionObjectFactory;
class TConvertTypeOptions;

/// The session object factory of the process, and the kind of the session a
/// command-line run executes.
class TConvertGlobalStore {
public:
    static TGlobalSlot<TConvertSessionObjectFactory>& SessionObjectFactory();
    static TGlobalSlot<TConvertTypeOptions>& CommandLineConvertType();
};

}  // namespace stilbrook
