#pragma once

#include <string>
#include <vector>

#include "session/ItemMapItem.h"
#include "wizard/DataConvertController.h"

namespace stilbrook {

class TGridControl;

/// The destination item column of the item map: an existing collection, or
/// "To Be Created" for a new one named after the table.
class TMongoCollectionItemMapDestColumnController : public TDataConvertController {
public:
    /// One item per row: included, table, destination.
    void SaveOptions() override;
    /// Each row takes its stored item; a new collection that exists by now is chosen instead.
    void LoadOptions() override;

    /// The collections of the target, then "To Be Created".
    void FillDestinations(const std::vector<std::string>& collections);
    /// Each row goes to the collection named after its table when there is
    /// one, else to a new one; every row is included.
    void AutoPickDestinations();
    /// `AutoPickDestinations` for the rows that have no destination yet.
    void PickMissingDestinations();
    /// The row's collection, or "To Be Created".
    std::string Destination(int row) const;
    void SetDestination(int row, const std::string& name);
    /// Whether the name is a collection of the target.
    bool Exists(const std::string& name) const;

    /// The map's items (the map owns them).
    std::vector<TItemMapItem>* Items = nullptr;

private:
    TGridControl& Grid() const;
    /// The row's destination: the collection of the table's name, else a new one.
    void ProposeDestination(int row);
    std::vector<std::string> collections_;
};

}  // namespace stilbrook
