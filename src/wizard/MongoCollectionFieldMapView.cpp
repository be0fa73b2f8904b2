#include "wizard/MongoCollectionFieldMapView.h"

#include "mongo/FieldPaths.h"

namespace stilbrook {

void TMongoCollectionFieldMapView::SetDestFieldText(int row, const std::string& text) {
    TFieldMapView::SetDestFieldText(row, TFieldPaths::StoredName(text));
}

}  // namespace stilbrook
