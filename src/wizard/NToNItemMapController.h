#pragma once

#include "wizard/ItemMapController.h"
#include "wizard/MongoCollectionItemMapDestColumnController.h"
#include "wizard/MongoCollectionItemMapFiledsConfigColumnController.h"
#include "wizard/TableItemMapSourceColumnController.h"

namespace stilbrook {

class TNToNItemMapOptions;

/// The item map page of a tables-to-collections session: which collection
/// each chosen table goes to, and each table's field map.
class TNToNItemMapController : public TItemMapController {
public:
    TNToNItemMapController();

    void SetOptions(TDataConvertModel* model) override;
    /// Inits the three columns and lists the target's collections.
    void InitUIForSubControllers() override;
    /// Checks the included rows: a collection each, and a field map for
    /// each existing one whose entries all name both sides.
    bool Validate() override;

    /// The chosen tables, each to its collection, each mapped.
    void SourceChanged() override;
    void DestChanged() override;
    /// New collections show the names the run gave them.
    void AfterRun() override;

private:
    TNToNItemMapOptions& Map() const;
    std::vector<std::string> ChosenTables() const;
    std::vector<std::string> Collections() const;
    bool Refuse(const std::string& message, int row);
    void ViewSourceItem(int row);

    TTableItemMapSourceColumnController source_;
    TMongoCollectionItemMapDestColumnController dest_;
    TMongoCollectionItemMapFiledsConfigColumnController fields_;
};

}  // namespace stilbrook
