#include "wizard/NItemDestSetController.h"

#include "session/DestOptions.h"
#include "session/DestSetContainOptions.h"
#include "session/NItemDestSetOptions.h"
#include "wizard/DestController.h"
#include "wizard/MongoCollectionsContainController.h"
#include "wizard/NItemDestSetUIPackage.h"
#include "wizard/WizardPartFactory.h"

namespace stilbrook {

TNItemDestSetController::TNItemDestSetController(const std::string& itemType) {
    const TWizardPartFactory factory = TWizardPartFactory::Current();
    std::unique_ptr<TDataConvertController> container = factory.NewDestSetContainController(itemType);
    container_.reset(dynamic_cast<TMongoCollectionsContainController*>(container.release()));
    if (!container_) throw EStilbrook("Cast Error: TDataConvertController to TMongoCollectionsContainController");
    current_ = factory.NewDestController(itemType);
    AddSubController(container_.get());
    // The container's one control is the load type.
    container_->OnChange = [this](const void* sender) {
        NotifyChange(sender);
        if (OnLoadTypeChange) OnLoadTypeChange();
    };
}

TNItemDestSetController::~TNItemDestSetController() = default;

void TNItemDestSetController::SetOptions(TDataConvertModel* model) {
    TDestSetController::SetOptions(model);
    auto& destSet = OptionsAs<TNItemDestSetOptions>("TNItemDestSetOptions");
    container_->SetOptions(&destSet.Container());
    current_->SetOptions(&destSet.DestOptions());
}

void TNItemDestSetController::InitUIForSubControllers() {
    container_->Init(&PackageAs<TNItemDestSetUIPackage>("TNItemDestSetUIPackage").Container());
}

std::string TNItemDestSetController::ViewQuery() const { return current_->ViewQuery(); }

}  // namespace stilbrook
