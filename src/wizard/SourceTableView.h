#pragma once

#include <string>

#include "wizard/DataConvertView.h"

namespace stilbrook {

class TDBDictionary;
class TSourceTableUIPackage;

/// The table drop-down: the tables of one schema, and its views when asked.
class TSourceTableView : public TDataConvertView {
public:
    /// Lists the tables of the dictionary's current schema, else its default one.
    TSourceTableView(TSourceTableUIPackage& package, TDBDictionary& dictionary);

    /// "choice or input table name" when no table is chosen.
    bool Validate() override;

    /// Each refills the list only when the value differs from the current one.
    void SetSchema(const std::string& schema);
    void SetShowViews(bool showViews);
    /// Selects the table; a name the list lacks gives "Source DB Table:
    /// "<name>" not exists." and leaves no selection.
    void SelectTable(const std::string& name);
    std::string TableText() const;
    const std::string& Schema() const { return schema_; }
    bool ShowViews() const { return showViews_; }

private:
    /// Lists the schema's tables (and views), keeping the table shown if it is listed.
    void FillTables();

    TSourceTableUIPackage& package_;
    TDBDictionary& dictionary_;
    std::string schema_;
    bool showViews_ = false;
};

}  // namespace stilbrook
