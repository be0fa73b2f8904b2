#include "platform/LocaleHandle.h"

namespace stilbrook {

LocaleHandle::LocaleHandle(int categoryMask, const std::string& name)
    : locale_(::newlocale(categoryMask, name.c_str(), static_cast<locale_t>(0))) {}

LocaleHandle::~LocaleHandle() {
    if (Valid()) {
        ::freelocale(locale_);
    }
}

}  // namespace stilbrook
