#include "wizard/NItemConvertSessionExecuteController.h"

#include "session/ConvertSession.h"
#include "session/ConvertSessionObjectFactory.h"
#include "session/ConvertTypeOptions.h"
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
        // The second bar counts the items: "tables", not records.
        if (const TConvertSession* session = Session()) {
            batchOutputer_.Monitor().UnitWord =
                TConvertSessionObjectFactory::GetItemsWord(session->ConvertTypeOptions().SourceType);
        }
    }
    TConvertSessionExecuteController::CreateView();
}

}  // namespace stilbrook
