#include "wizard/MongoCollectionsContainController.h"

#include "mongo/MongoDictionary.h"
#include "mongo/MongoGlobalStore.h"
#include "mongo/MongoObjectFactory.h"
#include "session/MongoCollectionsContainOptions.h"
#include "wizard/MongoCollectionsContainUIPackage.h"

namespace stilbrook {

void TMongoCollectionsContainController::CreateView() {
    TMongoCollectionsContainUIPackage& package = ContainPackage();
    TGridControl& grid = *package.Collections;
    grid.SetColumns({"Collection"});
    grid.SetColumnKind(0, TGridControl::TColumnKind::ReadOnly);
    grid.SetColumnWidth(0, 240);
    const std::vector<std::string> collections = TMongoGlobalStore::MongoObjectFactory().Get().Dictionary().GetCollections();
    grid.SetRowCount(static_cast<int>(collections.size()));
    for (int row = 0; row < grid.RowCount(); ++row) grid.SetCell(0, row, collections[row]);
    package.ConvertType->SetItemIndex(0);
    package.ConvertType->OnChange = [this] { ViewChanged(ContainPackage().ConvertType); };
}

void TMongoCollectionsContainController::SaveOptions() {
    TRadioGroupControl& type = *ContainPackage().ConvertType;
    const std::vector<std::string> items = type.Items();
    const int index = type.ItemIndex();
    OptionsAs<TMongoCollectionsContainOptions>("TMongoCollectionsContainOptions").LoadType =
        index >= 0 && index < static_cast<int>(items.size()) ? items[index] : std::string();
}

void TMongoCollectionsContainController::LoadOptions() {
    TRadioGroupControl& type = *ContainPackage().ConvertType;
    const std::vector<std::string> items = type.Items();
    const std::string& stored = OptionsAs<TMongoCollectionsContainOptions>("TMongoCollectionsContainOptions").LoadType;
    int index = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == stored) index = static_cast<int>(i);
    }
    type.SetItemIndex(index);
}

TMongoCollectionsContainUIPackage& TMongoCollectionsContainController::ContainPackage() const {
    return PackageAs<TMongoCollectionsContainUIPackage>("TMongoCollectionsContainUIPackage");
}

}  // namespace stilbrook
