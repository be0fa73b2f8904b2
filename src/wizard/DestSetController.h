#pragma once

#include <string>

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TSourceSetOptions;

/// The controller of a session's destination area.
class TDestSetController : public TDataConvertController {
public:
    /// The user chose another load type (it is in the options already).
    std::function<void()> OnLoadTypeChange;

    virtual void SetSourceOptions(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
    virtual void SourceChanged() = 0;
    /// The query that shows the data of the destination converted last.
    virtual std::string ViewQuery() const = 0;

protected:
    TSourceSetOptions* SourceSet() const { return sourceSet_; }

private:
    TSourceSetOptions* sourceSet_ = nullptr;
};

}  // namespace stilbrook
