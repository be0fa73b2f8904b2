#include "wizard/ShowDataSourceUIPackage.h"

#include "controls/FormControls.h"
#include "wizard/WizardPartFactory.h"

namespace stilbrook {

TShowDataSourceUIPackage::TShowDataSourceUIPackage(const std::string& originType)
    : source_(TWizardPartFactory::Current().NewSourceUIPackage(originType)) {}

TShowDataSourceUIPackage::~TShowDataSourceUIPackage() = default;

void TShowDataSourceUIPackage::Bind(TFormControls& form) {
    SetForm(form);
    source_->SetType = SetType;
    source_->Bind(form);
    Data = form.Optional<TGridControl>("grdData");
}

}  // namespace stilbrook
