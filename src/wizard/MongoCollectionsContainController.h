#pragma once

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TMongoCollectionsContainUIPackage;

/// The collections page: the target's collections, listed, and the load
/// type every target collection gets (`TMongoCollectionsContainOptions`).
/// It wires its two controls itself.
class TMongoCollectionsContainController : public TDataConvertController {
public:
    /// Lists the collections; "Replace" is chosen first.
    void CreateView() override;
    void SaveOptions() override;
    void LoadOptions() override;
    virtual void SourceChanged() {}

private:
    TMongoCollectionsContainUIPackage& ContainPackage() const;
};

}  // namespace stilbrook
