#pragma once

#include "wizard/FieldMapView.h"

namespace stilbrook {

/// The column map into a MongoDB collection. On the collection page the
/// destination is a drop-down whose text may be typed, and a "/" (which a
/// field name cannot hold) becomes "_"; in the Map Fields dialog it is a
/// choice among the collection's fields.
class TMongoCollectionFieldMapView : public TFieldMapView {
public:
    using TFieldMapView::TFieldMapView;

    void SetDestFieldText(int row, const std::string& text) override;

    /// The Map Fields dialog's form: the destination is chosen from the list only.
    void SetChoiceOnly(bool choiceOnly);

private:
    bool choiceOnly_ = false;
};

}  // namespace stilbrook
