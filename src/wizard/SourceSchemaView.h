#pragma once

#include <string>

#include "wizard/DataConvertView.h"

namespace stilbrook {

class TDBDictionary;
class TSourceSchemaUIPackage;

/// The schema drop-down filled from the source dictionary, and the Show
/// Views check box; both report their changes.
class TSourceSchemaView : public TDataConvertView {
public:
    /// Lists the schemas and selects the dictionary's current schema, else
    /// its default one.
    TSourceSchemaView(TSourceSchemaUIPackage& package, TDBDictionary& dictionary);

    /// "choice or input schema name" when schemas are listed and none is chosen.
    bool Validate() override;

    /// Selects the schema; a name the list lacks gives "Source DB Schema:
    /// "<name>" not exists." and leaves no selection.
    void SelectSchema(const std::string& name);
    std::string SchemaText() const;
    bool ShowViews() const;
    void SetShowViews(bool showViews);

private:
    TSourceSchemaUIPackage& package_;
};

}  // namespace stilbrook
