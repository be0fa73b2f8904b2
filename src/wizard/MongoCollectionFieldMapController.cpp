#include "wizard/MongoCollectionFieldMapController.h"

#include "session/ConvertGlobalStore.h"
#include "session/ConvertSessionObjectFactory.h"
#include "wizard/FieldMapUIPackage.h"
#include "wizard/MongoCollectionFieldMapView.h"

namespace stilbrook {

void TMongoCollectionFieldMapController::CreateView() {
    auto& package = PackageAs<TFieldMapUIPackage>("TFieldMapUIPackage");
    const bool showNullIf = TConvertGlobalStore::SessionObjectFactory().Get().ShowNullIfColumn();
    SetView(std::make_unique<TMongoCollectionFieldMapView>(package, Headers, false, showNullIf));
    MapView().OnDestChosen = [this](int row) { DestChosen(row); };
}

}  // namespace stilbrook
