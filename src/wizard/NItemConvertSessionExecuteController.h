#pragma once

#include <memory>

#include "engine/ProgressBatchOutputer.h"
#include "wizard/ConvertSessionExecuteController.h"

namespace stilbrook {

class TOutputControls;

/// Runs a many-item session: the current item on the first bar, the items
/// done on the second.
class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController {
public:
    TNItemConvertSessionExecuteController();
    ~TNItemConvertSessionExecuteController() override;

    void CreateView() override;

    TProgressBatchOutputer& BatchOutputer() { return batchOutputer_; }

private:
    TProgressBatchOutputer batchOutputer_;
    std::unique_ptr<TOutputControls> batchControls_;
};

}  // namespace stilbrook
