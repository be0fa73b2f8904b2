#pragma once

#include "wizard/SourceController.h"
#include "wizard/SourceSchemaController.h"
#include "wizard/SourceTableController.h"

namespace stilbrook {

class TTableSourceOptions;

/// A table source: its schema and table controllers, the table list kept
/// to the schema, and the item named after the table.
class TTableSourceController : public TSourceController {
public:
    TTableSourceController();

    void SetOptions(TDataConvertModel* model) override;
    void InitUIForSubControllers() override;
    void SetItemName(const std::string& name) override;
    void ChooseTable(const std::string& table) override;

private:
    TTableSourceOptions& TableSource() const;
    void SchemaChanged(const void* sender);
    void TableChanged(const void* sender);

    TSourceSchemaController schema_;
    TSourceTableController table_;
};

}  // namespace stilbrook
