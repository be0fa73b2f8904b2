#include "wizard/ShowDataSourceUIPackage.h"

#include "session/ConvertGlobalStore.h"
#include "session/ConvertSessionObjectFactory.h"
#include "wizard/controls/FormControls.h"

namespace stilbrook {

TShowDataSourceUIPackage::TShowDataSourceUIPackage(const std::string& originType)
    : source_(TConvertGlobalStore::SessionObjectFactory().Get().NewSourceUIPackage(originType)) {}

TShowDataSourceUIPackage::~TShowDataSourceUIPackage() = default;

void TShowDataSourceUIPackage::Bind(TFormControls& form) {
    SetForm(form);
    source_->SetType = SetType;
    source_->Bind(form);
    Data = form.Optional<TGridControl>("grdData");
}

}  // namespace stilbrook
