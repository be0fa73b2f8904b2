#include "wizard/VerifyController.h"

#include "session/VerifyOptions.h"
#include "wizard/VerifyUIPackage.h"

namespace stilbrook {

void TVerifyController::CreateView() {
    TVerifyUIPackage& package = VerifyPackage();
    package.Content->OnChange = [this, &package] { ViewChanged(package.Content); };
}

void TVerifyController::SaveOptions() {
    OptionsAs<TVerifyOptions>("TVerifyOptions").Content = VerifyPackage().Content->Checked();
}

void TVerifyController::LoadOptions() {
    VerifyPackage().Content->SetChecked(OptionsAs<TVerifyOptions>("TVerifyOptions").Content);
}

TVerifyUIPackage& TVerifyController::VerifyPackage() const {
    return PackageAs<TVerifyUIPackage>("TVerifyUIPackage");
}

}  // namespace stilbrook
