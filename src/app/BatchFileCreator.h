#pragma once

#include <memory>

#include "platform/Object.h"

namespace stilbrook {

class TBatchOptions;

/// Makes what the batch-file window edits. The window itself belongs to the
/// graphical part; the core hands it options ready to validate and save.
class TBatchFileCreator : public TObject {
public:
    virtual std::unique_ptr<TBatchOptions> CreateOptions() const = 0;
};

}  // namespace stilbrook
