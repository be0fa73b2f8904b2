#include "wizard/NItemSourceSetUIPackage.h"

#include "wizard/WizardPartFactory.h"

namespace stilbrook {

TNItemSourceSetUIPackage::TNItemSourceSetUIPackage(const std::string& itemType, const std::string& setType)
    : setType_(setType),
      choice_(TWizardPartFactory::Current().NewSourceSetChoiceUIPackage(itemType)) {}

TNItemSourceSetUIPackage::~TNItemSourceSetUIPackage() = default;

void TNItemSourceSetUIPackage::Bind(TFormControls& form) {
    SetForm(form);
    choice_->Bind(form);
}

}  // namespace stilbrook
