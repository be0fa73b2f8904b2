#include "wizard/SourceTableView.h"

#include "sqlserver/DBDictionary.h"
#include "wizard/SourceTableUIPackage.h"

namespace stilbrook {

TSourceTableView::TSourceTableView(TSourceTableUIPackage& package, TDBDictionary& dictionary)
    : package_(package), dictionary_(dictionary) {
    schema_ = !dictionary_.CurrentSchema().empty() ? dictionary_.CurrentSchema()
                                                   : dictionary_.GetDefaultSchema();
    FillTables();
    package_.Table->OnChange = [this] { DoChange(package_.Table); };
}

bool TSourceTableView::Validate() {
    if (TableText().empty()) {
        package_.Form()->ShowMessage("choice or input table name");
        package_.Table->SetFocus();
        return false;
    }
    return true;
}

void TSourceTableView::SetSchema(const std::string& schema) {
    if (schema == schema_) return;
    schema_ = schema;
    FillTables();
}

void TSourceTableView::SetShowViews(bool showViews) {
    if (showViews == showViews_) return;
    showViews_ = showViews;
    FillTables();
}

void TSourceTableView::SelectTable(const std::string& name) {
    const int index = package_.Table->IndexOf(name);
    package_.Table->SetItemIndex(index);
    if (index < 0) package_.Form()->ShowMessage("Source DB Table: \"" + name + "\" not exists.");
}

std::string TSourceTableView::TableText() const { return package_.Table->Text(); }

void TSourceTableView::FillTables() {
    const std::string shown = TableText();
    std::vector<std::string> names = dictionary_.GetTables(schema_);
    if (showViews_) {
        std::vector<std::string> views = dictionary_.GetViews(schema_);
        names.insert(names.end(), views.begin(), views.end());
    }
    package_.Table->SetItems(names);
    package_.Table->SetItemIndex(package_.Table->IndexOf(shown));
}

}  // namespace stilbrook
