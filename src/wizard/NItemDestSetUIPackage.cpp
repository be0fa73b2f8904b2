#include "wizard/NItemDestSetUIPackage.h"

#include "session/ConvertGlobalStore.h"
#include "session/ConvertSessionObjectFactory.h"

namespace stilbrook {

TNItemDestSetUIPackage::TNItemDestSetUIPackage(const std::string& itemType)
    : container_(TConvertGlobalStore::SessionObjectFactory().Get().NewDestSetContainUIPackage(itemType)) {}

TNItemDestSetUIPackage::~TNItemDestSetUIPackage() = default;

void TNItemDestSetUIPackage::Bind(TFormControls& form) {
    SetForm(form);
    container_->Bind(form);
}

}  // namespace stilbrook
