#include "wizard/1ItemDestSetController.h"

#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/SourceSetOptions.h"
#include "wizard/DestController.h"
#include "wizard/WizardPartFactory.h"

namespace stilbrook {

T1ItemDestSetController::T1ItemDestSetController(const std::string& destType)
    : dest_(TWizardPartFactory::Current().NewDestController(destType)) {
    AddSubController(dest_.get());
    dest_->OnLoadTypeChange = [this] {
        if (OnLoadTypeChange) OnLoadTypeChange();
    };
    // The destination options refreshed themselves already; pass the change on.
    dest_->OnChange = [this](const void* sender) {
        if (OnChange) OnChange(sender);
    };
}

T1ItemDestSetController::~T1ItemDestSetController() = default;

void T1ItemDestSetController::SetOptions(TDataConvertModel* model) {
    TDestSetController::SetOptions(model);
    dest_->SetOptions(&OptionsAs<TDestSetOptions>("TDestSetOptions").DestOptions());
}

void T1ItemDestSetController::InitUIForSubControllers() { dest_->Init(Package()); }

void T1ItemDestSetController::SetSourceOptions(TSourceSetOptions* sourceSet) {
    TDestSetController::SetSourceOptions(sourceSet);
    dest_->SetSourceOptions(sourceSet != nullptr ? &sourceSet->SourceOptions() : nullptr);
}

void T1ItemDestSetController::SourceChanged() { dest_->SourceChanged(); }

std::string T1ItemDestSetController::ViewQuery() const { return dest_->ViewQuery(); }

}  // namespace stilbrook
