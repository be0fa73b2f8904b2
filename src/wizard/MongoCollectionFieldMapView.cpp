#include "wizard/MongoCollectionFieldMapView.h"

#include <algorithm>

#include "wizard/controls/GridControl.h"

namespace stilbrook {

void TMongoCollectionFieldMapView::SetChoiceOnly(bool choiceOnly) {
    choiceOnly_ = choiceOnly;
    Grid().SetColumnKind(kDest, choiceOnly ? TGridControl::TColumnKind::Choice
                                           : TGridControl::TColumnKind::EditableChoice);
}

void TMongoCollectionFieldMapView::SetDestFieldText(int row, const std::string& text) {
    if (choiceOnly_) {
        std::vector<std::string> fields = DestFields();
        const bool listed = std::find(fields.begin(), fields.end(), text) != fields.end();
        TFieldMapView::SetDestFieldText(row, listed ? text : std::string());
        return;
    }
    std::string field = text;
    std::replace(field.begin(), field.end(), '/', '_');
    TFieldMapView::SetDestFieldText(row, field);
}

}  // namespace stilbrook
