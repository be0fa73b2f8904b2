#pragma once

#include "wizard/DestController.h"

namespace stilbrook {

class TMongoCollectionDestView;

/// One target collection and its load type (`TMongoCollectionDestOptions`).
class TMongoCollectionDestController : public TDestController {
public:
    void CreateView() override;
    /// The collection as typed (not trimmed) and the chosen load type.
    void SaveOptions() override;
    void LoadOptions() override;
    /// Proposes the source item's name as the collection; it replaces what
    /// was typed.
    void SourceChanged() override;
    /// "db." + collection + ".find()".
    std::string ViewQuery() const override;

    TMongoCollectionDestView& DestView() const;
};

}  // namespace stilbrook
