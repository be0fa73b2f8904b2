#pragma once

#include <string>
#include <vector>

#include "session/ItemMapItem.h"
#include "wizard/DataConvertController.h"

namespace stilbrook {

class TGridControl;

/// The source item column of the item map: one row per chosen table.
class TTableItemMapSourceColumnController : public TDataConvertController {
public:
    /// Sets up the grid's columns.
    void CreateView() override;
    /// Whether every row is included.
    void SaveOptions() override;
    /// Includes exactly the stored names (all when all were included).
    void LoadOptions() override;

    /// One included row per name.
    void FillRows(const std::vector<std::string>& names);
    std::vector<std::string> SelectedNames() const;
    /// The map's items (the map owns them) and the tables chosen on the first page.
    std::vector<TItemMapItem>* Items = nullptr;
    std::function<std::vector<std::string>()> ChosenTables;

private:
    TGridControl& Grid() const;
};

}  // namespace stilbrook
