#pragma once

#include <memory>
#include <string>

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TFieldsMapper;
class TGridControl;
class TNToNItemMapOptions;

/// The Fields column of the item map: the field map of each table into its
/// collection, made automatically and edited in the Map Fields dialog.
class TMongoCollectionItemMapFiledsConfigColumnController : public TDataConvertController {
public:
    TMongoCollectionItemMapFiledsConfigColumnController();
    ~TMongoCollectionItemMapFiledsConfigColumnController() override;

    /// A click on a Fields cell opens the Map Fields dialog for its row.
    void CreateView() override;
    /// Rows into an existing collection without a stored map get the automatic one.
    void LoadOptions() override;
    /// Maps are stored as they are made.
    void SaveOptions() override {}

    /// Every row into an existing collection gets its automatic map, stored.
    void RefreshMaps();
    /// "You need choice a destination item before config fields." for a new
    /// collection; else the Map Fields dialog for the row.
    void EditFields(int row);

private:
    TNToNItemMapOptions& Map() const;
    TGridControl& Grid() const;
    /// The row's table and collection become the session's current item.
    void MakeCurrent(int row);
    bool HasCollection(int row) const;
    TFieldsMapper& Mapper();

    std::unique_ptr<TFieldsMapper> mapper_;
};

}  // namespace stilbrook
