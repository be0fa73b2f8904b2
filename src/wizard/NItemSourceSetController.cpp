#include "wizard/NItemSourceSetController.h"

#include "session/NItemSourceSetOptions.h"
#include "session/SourceSetChoiceOptions.h"
#include "wizard/NItemSourceSetUIPackage.h"
#include "wizard/SchemaChoiceController.h"
#include "wizard/WizardPartFactory.h"

namespace stilbrook {

TNItemSourceSetController::TNItemSourceSetController(const std::string& itemType, const std::string& setType)
    : setType_(setType),
      choice_(TWizardPartFactory::Current().NewSourceSetChoiceController(itemType)) {
    AddSubController(choice_.get());
}

TNItemSourceSetController::~TNItemSourceSetController() = default;

void TNItemSourceSetController::SetOptions(TDataConvertModel* model) {
    TSourceSetController::SetOptions(model);
    choice_->SetOptions(&OptionsAs<TNItemSourceSetOptions>("TNItemSourceSetOptions").Choice());
}

void TNItemSourceSetController::ChooseTable(const std::string& table) {
    if (auto* schema = dynamic_cast<TSchemaChoiceController*>(choice_.get())) schema->ChooseTable(table);
}

void TNItemSourceSetController::InitUIForSubControllers() {
    choice_->Init(&PackageAs<TNItemSourceSetUIPackage>("TNItemSourceSetUIPackage").Choice());
}

}  // namespace stilbrook
