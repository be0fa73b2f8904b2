#pragma once

#include "wizard/FieldMapView.h"

namespace stilbrook {

/// The column map into a MongoDB collection, on the collection page and in
/// the Map Fields dialog alike: the destination is a drop-down of the
/// collection's fields whose text may be typed (a new field), shown as it
/// will be stored ("/" becomes "_").
class TMongoCollectionFieldMapView : public TFieldMapView {
public:
    using TFieldMapView::TFieldMapView;

    void SetDestFieldText(int row, const std::string& text) override;
};

}  // namespace stilbrook
