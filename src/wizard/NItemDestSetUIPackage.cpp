#include "wizard/NItemDestSetUIPackage.h"

#include "wizard/WizardPartFactory.h"

namespace stilbrook {

TNItemDestSetUIPackage::TNItemDestSetUIPackage(const std::string& itemType)
    : container_(TWizardPartFactory::Current().NewDestSetContainUIPackage(itemType)) {}

TNItemDestSetUIPackage::~TNItemDestSetUIPackage() = default;

void TNItemDestSetUIPackage::Bind(TFormControls& form) {
    SetForm(form);
    container_->Bind(form);
}

}  // namespace stilbrook
