#include "wizard/MongoCollectionItemMapDestColumnController.h"

#include <algorithm>

#include "wizard/ItemMapColumns.h"
#include "wizard/ItemMapUIPackage.h"

namespace stilbrook {
namespace {

using C = TItemMapColumns;

/// The name a table gives a collection: without any path part (up to the
/// last "\" or ":") and without its extension.
std::string DefaultName(const std::string& source) {
    std::string name = source;
    const std::string::size_type cut = name.find_last_of("\\:");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    const std::string::size_type dot = name.find_last_of('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

}  // namespace

TGridControl& TMongoCollectionItemMapDestColumnController::Grid() const {
    return *PackageAs<TItemMapUIPackage>("TItemMapUIPackage").Items;
}

void TMongoCollectionItemMapDestColumnController::FillDestinations(const std::vector<std::string>& collections) {
    collections_ = collections;
    std::vector<std::string> items = collections;
    items.emplace_back(TItemMapItem::kToBeCreated);
    Grid().SetColumnItems(C::kDestItem, items);
}

bool TMongoCollectionItemMapDestColumnController::Exists(const std::string& name) const {
    return std::find(collections_.begin(), collections_.end(), name) != collections_.end();
}

std::string TMongoCollectionItemMapDestColumnController::Destination(int row) const {
    return Grid().Cell(C::kDestItem, row);
}

void TMongoCollectionItemMapDestColumnController::SetDestination(int row, const std::string& name) {
    std::vector<std::string> items = Grid().ColumnItems(C::kDestItem);
    if (std::find(items.begin(), items.end(), name) == items.end()) {
        items.insert(items.end() - (items.empty() ? 0 : 1), name);
        Grid().SetColumnItems(C::kDestItem, items);
    }
    Grid().SetCell(C::kDestItem, row, name);
}

void TMongoCollectionItemMapDestColumnController::ProposeDestination(int row) {
    const std::string name = DefaultName(Grid().Cell(C::kSourceItem, row));
    Grid().SetCell(C::kDestItem, row, Exists(name) ? name : std::string(TItemMapItem::kToBeCreated));
}

void TMongoCollectionItemMapDestColumnController::AutoPickDestinations() {
    TGridControl& grid = Grid();
    for (int row = 0; row < grid.RowCount(); ++row) {
        ProposeDestination(row);
        grid.SetChecked(C::kInclude, row, true);
    }
}

void TMongoCollectionItemMapDestColumnController::PickMissingDestinations() {
    for (int row = 0; row < Grid().RowCount(); ++row) {
        if (Grid().Cell(C::kDestItem, row).empty()) ProposeDestination(row);
    }
}

void TMongoCollectionItemMapDestColumnController::SaveOptions() {
    if (Items == nullptr) return;
    TGridControl& grid = Grid();
    Items->clear();
    for (int row = 0; row < grid.RowCount(); ++row) {
        Items->push_back({grid.Checked(C::kInclude, row), grid.Cell(C::kSourceItem, row), Destination(row)});
    }
}

void TMongoCollectionItemMapDestColumnController::LoadOptions() {
    if (Items == nullptr) return;
    TGridControl& grid = Grid();
    for (int row = 0; row < grid.RowCount(); ++row) {
        const std::string source = grid.Cell(C::kSourceItem, row);
        auto stored = std::find_if(Items->begin(), Items->end(),
                                   [&](const TItemMapItem& item) { return item.SourceName == source; });
        if (stored == Items->end()) {
            grid.SetChecked(C::kInclude, row, false);
            continue;
        }
        grid.SetChecked(C::kInclude, row, stored->Selected);
        std::string dest = stored->DestName;
        if (dest == TItemMapItem::kToBeCreated && Exists(source)) dest = source;
        // A name that is not listed is a new collection the user typed.
        if (dest.empty()) {
            grid.SetCell(C::kDestItem, row, dest);
        } else {
            SetDestination(row, dest);
        }
    }
}

}  // namespace stilbrook
