#include "wizard/WorkersController.h"

#include <algorithm>
#include <cstdint>

#include "session/ConvertMiscOptions.h"
#include "wizard/WorkersUIPackage.h"

namespace stilbrook {

void TWorkersController::CreateView() {
    TWorkersUIPackage& package = WorkersPackage();
    package.Caption->SetVisible(package.Shown);
    package.Count->SetVisible(package.Shown);
    if (!package.Shown) return;
    LoadOptions();
    package.Count->OnChange = [this, &package] { ViewChanged(package.Count); };
}

void TWorkersController::SaveOptions() {
    const TWorkersUIPackage& package = WorkersPackage();
    if (!package.Shown) return;
    // A count the session file could not load again is never stored.
    const auto count = std::clamp<std::int64_t>(package.Count->Value(), 1, TConvertMiscOptions::kMaxWorkers);
    OptionsAs<TConvertMiscOptions>("TConvertMiscOptions").Workers = static_cast<int>(count);
}

void TWorkersController::LoadOptions() {
    WorkersPackage().Count->SetValue(OptionsAs<TConvertMiscOptions>("TConvertMiscOptions").Workers);
}

TWorkersUIPackage& TWorkersController::WorkersPackage() const {
    return PackageAs<TWorkersUIPackage>("TWorkersUIPackage");
}

}  // namespace stilbrook
