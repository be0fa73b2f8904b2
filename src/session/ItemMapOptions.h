#pragma once

#include "session/DataConvertModel.h"

namespace stilbrook {

class TDestSetOptions;
class TSourceSetOptions;

/// How the source items of a session map to its destination items. It
/// configures item i of a run; it does not own the two sets.
class TItemMapOptions : public TDataConvertModel {
public:
    virtual void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
    virtual void SetDestSet(TDestSetOptions* destSet) { destSet_ = destSet; }
    virtual int GetItemCount() const;
    /// Prepares the source and destination options for item `index`.
    virtual void ConfigOne(int index) = 0;
    virtual void AfterConvertOne(int index) {}

    TSourceSetOptions& SourceSet() const;
    TDestSetOptions& DestSet() const;

private:
    TSourceSetOptions* sourceSet_ = nullptr;
    TDestSetOptions* destSet_ = nullptr;
};

}  // namespace stilbrook
