#pragma once

#include "wizard/SourceItemsController.h"
#include "wizard/SourceSchemaController.h"

namespace stilbrook {

class TSchemaChoiceOptions;

/// The schema and tables of a many-table source: a new schema (or Show
/// Views) lists its tables again, every one included.
class TSchemaChoiceController : public TDataConvertController {
public:
    TSchemaChoiceController();

    void SetOptions(TDataConvertModel* model) override;
    void InitUIForSubControllers() override;
    /// Lists the loaded schema's tables before the schema and the ticks load.
    void LoadOptions() override { ListTables(); }
    /// Includes only that table of the listed ones.
    void ChooseTable(const std::string& table);

private:
    TSchemaChoiceOptions& Choice() const;
    /// Once both the page and the options are known: the schema's tables.
    void ListTables();

    TSourceSchemaController schema_;
    TSourceItemsController items_;
};

}  // namespace stilbrook
