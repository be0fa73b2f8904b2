#pragma once

#include <string>

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TSourceOptions;

/// A controller of one destination item.
class TDestController : public TDataConvertController {
public:
    /// The user chose another load type (it is in the options already).
    std::function<void()> OnLoadTypeChange;

    /// The source changed; a destination may propose a name after it.
    virtual void SourceChanged() {}
    /// The query that shows the destination's data.
    virtual std::string ViewQuery() const = 0;

    /// The session's current single source, handed over by the set controller.
    void SetSourceOptions(TSourceOptions* source) { source_ = source; }
    TSourceOptions* SourceOptions() const { return source_; }

private:
    TSourceOptions* source_ = nullptr;
};

}  // namespace stilbrook
