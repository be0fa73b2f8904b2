#include "wizard/NItemSourceSetUIPackage.h"

#include "session/ConvertGlobalStore.h"
#include "session/ConvertSessionObjectFactory.h"

namespace stilbrook {

TNItemSourceSetUIPackage::TNItemSourceSetUIPackage(const std::string& itemType, const std::string& setType)
    : setType_(setType),
      choice_(TConvertGlobalStore::SessionObjectFactory().Get().NewSourceSetChoiceUIPackage(itemType)) {}

TNItemSourceSetUIPackage::~TNItemSourceSetUIPackage() = default;

void TNItemSourceSetUIPackage::Bind(TFormControls& form) {
    SetForm(form);
    choice_->Bind(form);
}

}  // namespace stilbrook
