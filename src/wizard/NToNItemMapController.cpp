#include "wizard/NToNItemMapController.h"

#include "mongo/FieldPaths.h"
#include "mongo/MongoDictionary.h"
#include "mongo/MongoGlobalStore.h"
#include "mongo/MongoNames.h"
#include "mongo/MongoObjectFactory.h"
#include "platform/TextUtil.h"
#include "base/BoolText.h"
#include "session/FieldsMapStringTranslator.h"
#include "session/DestSetOptions.h"
#include "session/MongoCollectionItemMapDestColumnOptions.h"
#include "session/MongoCollectionsContainOptions.h"
#include "session/NItemDestSetOptions.h"
#include "session/NItemSourceSetOptions.h"
#include "session/NToNItemMapOptions.h"
#include "session/SourceSetChoiceOptions.h"
#include "session/TableItemMapSourceColumnOptions.h"
#include "session/TableSourceOptions.h"
#include "wizard/ItemMapColumns.h"
#include "wizard/ItemMapUIPackage.h"

namespace stilbrook {

using C = TItemMapColumns;

TNToNItemMapController::TNToNItemMapController() {
    AddSubController(&source_);
    AddSubController(&dest_);
    AddSubController(&fields_);
    source_.ChosenTables = [this] { return ChosenTables(); };
}

void TNToNItemMapController::SetOptions(TDataConvertModel* model) {
    TItemMapController::SetOptions(model);
    source_.SetOptions(&Map().SourceColumns());
    source_.Items = &Map().Items;
    dest_.SetOptions(&Map().DestColumns());
    dest_.Items = &Map().Items;
    fields_.SetOptions(model);
}

TNToNItemMapOptions& TNToNItemMapController::Map() const {
    return OptionsAs<TNToNItemMapOptions>("TNToNItemMapOptions");
}

void TNToNItemMapController::InitUIForSubControllers() {
    auto& package = PackageAs<TItemMapUIPackage>("TItemMapUIPackage");
    source_.Init(&package);
    dest_.Init(&package);
    fields_.Init(&package);
    package.ColumnConfig = {C::kSourceItem, C::kResult, C::kRows, C::kDestItem};
    if (Options() != nullptr) dest_.FillDestinations(Collections());
    // A click on a source item shows its rows; the fields column keeps its own click.
    TGridControl& grid = *package.Items;
    grid.OnCellClick = [this, fieldsClick = grid.OnCellClick](int column, int row) {
        if (column == C::kSourceItem && row >= 0) {
            ViewSourceItem(row);
        } else if (fieldsClick) {
            fieldsClick(column, row);
        }
    };
}

void TNToNItemMapController::ViewSourceItem(int row) {
    if (!OnViewSourceData) return;
    auto& package = PackageAs<TItemMapUIPackage>("TItemMapUIPackage");
    auto& sourceSet = dynamic_cast<TNItemSourceSetOptions&>(Map().SourceSet());
    const int index = sourceSet.Choice().IndexOfItem(package.Items->Cell(C::kSourceItem, row));
    if (index < 0) return;
    sourceSet.ConfigItem(index);
    auto* table = dynamic_cast<TTableSourceOptions*>(&sourceSet.SourceOptions());
    if (table != nullptr) OnViewSourceData(table->Schema(), table->Table());
}

std::vector<std::string> TNToNItemMapController::ChosenTables() const {
    return dynamic_cast<TNItemSourceSetOptions&>(Map().SourceSet()).Choice().GetItems();
}

std::vector<std::string> TNToNItemMapController::Collections() const {
    auto& container = dynamic_cast<TNItemDestSetOptions&>(Map().DestSet()).Container();
    return dynamic_cast<TMongoCollectionsContainOptions&>(container).Collections;
}

void TNToNItemMapController::SourceChanged() {
    source_.FillRows(ChosenTables());
    dest_.AutoPickDestinations();
    fields_.RefreshMaps();
}

void TNToNItemMapController::DestChanged() {
    // The collections page changes no more than the load type once it has
    // listed the collections: the destinations and field maps chosen stay,
    // and only rows without them get the proposals.
    dest_.FillDestinations(Collections());
    dest_.PickMissingDestinations();
    fields_.LoadOptions();
}

bool TNToNItemMapController::Refuse(const std::string& message, int row) {
    auto& package = PackageAs<TItemMapUIPackage>("TItemMapUIPackage");
    package.Form()->ShowMessage(message);
    package.Items->SetFocus();
    if (row >= 0) package.Items->SelectRow(row);
    return false;
}

bool TNToNItemMapController::Validate() {
    TGridControl& grid = *PackageAs<TItemMapUIPackage>("TItemMapUIPackage").Items;
    std::vector<int> included;
    for (int row = 0; row < grid.RowCount(); ++row) {
        if (grid.Checked(C::kInclude, row)) included.push_back(row);
    }
    if (included.empty()) return Refuse("please select items", -1);
    const std::string database = TMongoGlobalStore::MongoObjectFactory().Get().Dictionary().GetDatabaseName();
    for (int row : included) {
        const std::string dest = dest_.Destination(row);
        if (dest.empty()) return Refuse("please config dest collection #" + std::to_string(row + 1), row);
        const std::string name = dest == TItemMapItem::kToBeCreated ? grid.Cell(C::kSourceItem, row) : dest;
        const std::string problem = TMongoNames::TargetCollectionProblem(database, name);
        if (!problem.empty()) {
            return Refuse("MongoDB cannot take the collection name \"" + name + "\" of row #" +
                              std::to_string(row + 1) + ": " + problem + ".",
                          row);
        }
    }
    auto& maps = dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(Map().DestColumns());
    for (int row : included) {
        const std::string source = grid.Cell(C::kSourceItem, row);
        const std::string prefix = "please config collection #" + std::to_string(row + 1) + " " + source;
        const std::string* map = maps.FindFieldsMap(source);
        // A new collection (proposed, or a name typed) left unmapped takes
        // every column under its own name.
        const std::string dest = dest_.Destination(row);
        if (map == nullptr && (dest == TItemMapItem::kToBeCreated || !dest_.Exists(dest))) continue;
        if (map == nullptr) return Refuse(prefix + " fields", row);
        const std::vector<std::string> entries = map->empty() ? std::vector<std::string>() : Split(*map, '|');
        for (std::size_t j = 0; j < entries.size(); ++j) {
            const std::vector<std::string> parts = Split(entries[j], ';');
            bool ticked = false;
            TBoolText::TryParse(parts.empty() ? std::string() : parts[0], ticked);
            const std::string from = parts.size() > 1 ? parts[1] : std::string();
            const std::string to = parts.size() > 2 ? parts[2] : std::string();
            if (ticked && (from.empty() || to.empty())) {
                return Refuse(prefix + " field #" + std::to_string(j + 1) + " " + from, row);
            }
        }
        const std::string problem = TFieldPaths::MapProblem(TFieldsMapStringTranslator::IncludedFields(*map));
        if (!problem.empty()) return Refuse(prefix + ": " + problem + ", please change it.", row);
    }
    return true;
}

void TNToNItemMapController::AfterRun() {
    TGridControl& grid = *PackageAs<TItemMapUIPackage>("TItemMapUIPackage").Items;
    auto& container = dynamic_cast<TNItemDestSetOptions&>(Map().DestSet()).Container();
    for (int row = 0; row < grid.RowCount(); ++row) {
        if (!grid.Checked(C::kInclude, row) || dest_.Destination(row) != TItemMapItem::kToBeCreated) continue;
        // A new collection is named after its table, as the run made it.
        dest_.SetDestination(row, container.NormalizeItemName(grid.Cell(C::kSourceItem, row)));
    }
}

}  // namespace stilbrook
