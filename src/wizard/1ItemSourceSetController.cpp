#include "wizard/1ItemSourceSetController.h"

#include "session/SourceOptions.h"
#include "session/SourceSetOptions.h"
#include "wizard/SourceController.h"
#include "wizard/WizardPartFactory.h"

namespace stilbrook {

T1ItemSourceSetController::T1ItemSourceSetController(const std::string& sourceType)
    : source_(TWizardPartFactory::Current().NewSourceController(sourceType)) {
    AddSubController(source_.get());
    // The source options refreshed themselves already; pass the change on.
    source_->OnChange = [this](const void* sender) {
        if (OnChange) OnChange(sender);
    };
}

T1ItemSourceSetController::~T1ItemSourceSetController() = default;

void T1ItemSourceSetController::SetOptions(TDataConvertModel* model) {
    TSourceSetController::SetOptions(model);
    source_->SetOptions(&OptionsAs<TSourceSetOptions>("TSourceSetOptions").SourceOptions());
}

void T1ItemSourceSetController::InitUIForSubControllers() { source_->Init(Package()); }

void T1ItemSourceSetController::ChooseTable(const std::string& table) { source_->ChooseTable(table); }

}  // namespace stilbrook
