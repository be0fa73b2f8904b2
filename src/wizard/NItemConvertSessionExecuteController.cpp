#include "wizard/NItemConvertSessionExecuteController.h"

#include "wizard/NItemConvertExecuteUIPackage.h"
#include "wizard/OutputControls.h"

namespace stilbrook {

TNItemConvertSessionExecuteController::TNItemConvertSessionExecuteController() {
    Executor().SetBatchOutputer(&batchOutputer_);
}

TNItemConvertSessionExecuteController::~TNItemConvertSessionExecuteController() = default;

void TNItemConvertSessionExecuteController::CreateView() {
    auto& package = PackageAs<TNItemConvertExecuteUIPackage>("TNItemConvertExecuteUIPackage");
    // The convert pages of this product show the items on a second bar.
    if (package.Items == nullptr) {
        TProgressBatchOutputUIPackage& batch = package.Batch;
        batchControls_ =
            std::make_unique<TOutputControls>(*batch.Progress, *batch.Notify, *batch.Message, *batch.Percent, nullptr);
        batchOutputer_.Monitor().Setup(batchControls_.get());
    }
    TConvertSessionExecuteController::CreateView();
}

}  // namespace stilbrook
