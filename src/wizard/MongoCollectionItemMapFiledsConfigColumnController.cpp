#include "wizard/MongoCollectionItemMapFiledsConfigColumnController.h"

#include "session/DestSetOptions.h"
#include "session/MongoCollectionItemMapDestColumnOptions.h"
#include "session/NItemSourceSetOptions.h"
#include "session/NToNItemMapOptions.h"
#include "session/SourceSetChoiceOptions.h"
#include "wizard/FieldsMapper.h"
#include "wizard/ItemMapColumns.h"
#include "wizard/ItemMapUIPackage.h"

namespace stilbrook {

using C = TItemMapColumns;

TMongoCollectionItemMapFiledsConfigColumnController::TMongoCollectionItemMapFiledsConfigColumnController() = default;

TMongoCollectionItemMapFiledsConfigColumnController::~TMongoCollectionItemMapFiledsConfigColumnController() = default;

TNToNItemMapOptions& TMongoCollectionItemMapFiledsConfigColumnController::Map() const {
    return OptionsAs<TNToNItemMapOptions>("TNToNItemMapOptions");
}

TGridControl& TMongoCollectionItemMapFiledsConfigColumnController::Grid() const {
    return *PackageAs<TItemMapUIPackage>("TItemMapUIPackage").Items;
}

TFieldsMapper& TMongoCollectionItemMapFiledsConfigColumnController::Mapper() {
    if (!mapper_) {
        auto& maps = dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(Map().DestColumns());
        mapper_ = std::make_unique<TFieldsMapper>(Map().SourceSet().SourceOptions(), Map().DestSet().DestOptions(), maps);
    }
    return *mapper_;
}

void TMongoCollectionItemMapFiledsConfigColumnController::CreateView() {
    Grid().OnCellClick = [this](int column, int row) {
        if (column == C::kFields && row >= 0) EditFields(row);
    };
}

bool TMongoCollectionItemMapFiledsConfigColumnController::HasCollection(int row) const {
    const std::string dest = Grid().Cell(C::kDestItem, row);
    return !dest.empty() && dest != TItemMapItem::kToBeCreated;
}

void TMongoCollectionItemMapFiledsConfigColumnController::MakeCurrent(int row) {
    auto& sourceSet = dynamic_cast<TNItemSourceSetOptions&>(Map().SourceSet());
    const std::string source = Grid().Cell(C::kSourceItem, row);
    sourceSet.ConfigItem(sourceSet.Choice().IndexOfItem(source));
    // A new collection is named after its table, as the run will name it.
    std::string dest = Grid().Cell(C::kDestItem, row);
    if (dest == TItemMapItem::kToBeCreated) dest = source;
    Map().DestSet().SetActiveItem(dest);
}

void TMongoCollectionItemMapFiledsConfigColumnController::RefreshMaps() {
    for (int row = 0; row < Grid().RowCount(); ++row) {
        if (!HasCollection(row)) continue;
        MakeCurrent(row);
        Mapper().StoreAutomaticMap(Grid().Cell(C::kSourceItem, row));
    }
}

void TMongoCollectionItemMapFiledsConfigColumnController::LoadOptions() {
    auto& maps = dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(Map().DestColumns());
    for (int row = 0; row < Grid().RowCount(); ++row) {
        const std::string source = Grid().Cell(C::kSourceItem, row);
        if (!HasCollection(row) || maps.FindFieldsMap(source) != nullptr) continue;
        MakeCurrent(row);
        Mapper().StoreAutomaticMap(source);
    }
}

void TMongoCollectionItemMapFiledsConfigColumnController::EditFields(int row) {
    if (Grid().Cell(C::kDestItem, row).empty()) {
        PackageAs<TItemMapUIPackage>("TItemMapUIPackage").Form()->ShowMessage(
            "You need choice a destination item before config fields.");
        return;
    }
    MakeCurrent(row);
    Mapper().Execute(Grid().Cell(C::kSourceItem, row));
}

}  // namespace stilbrook
