#include "wizard/SourceSchemaView.h"

#include "sqlserver/DBDictionary.h"
#include "wizard/SourceSchemaUIPackage.h"

namespace stilbrook {

TSourceSchemaView::TSourceSchemaView(TSourceSchemaUIPackage& package, TDBDictionary& dictionary)
    : package_(package) {
    package_.Schema->SetItems(dictionary.GetSchemas());
    const std::string first = !dictionary.CurrentSchema().empty() ? dictionary.CurrentSchema()
                                                                  : dictionary.GetDefaultSchema();
    package_.Schema->SetItemIndex(package_.Schema->IndexOf(first));
    package_.Schema->OnChange = [this] { DoChange(package_.Schema); };
    package_.ShowViews->OnChange = [this] { DoChange(package_.ShowViews); };
}

bool TSourceSchemaView::Validate() {
    if (!package_.Schema->Items().empty() && SchemaText().empty()) {
        package_.Form()->ShowMessage("choice or input schema name");
        package_.Schema->SetFocus();
        return false;
    }
    return true;
}

void TSourceSchemaView::SelectSchema(const std::string& name) {
    const int index = package_.Schema->IndexOf(name);
    package_.Schema->SetItemIndex(index);
    if (index < 0) package_.Form()->ShowMessage("Source DB Schema: \"" + name + "\" not exists.");
}

std::string TSourceSchemaView::SchemaText() const { return package_.Schema->Text(); }

bool TSourceSchemaView::ShowViews() const { return package_.ShowViews->Checked(); }

void TSourceSchemaView::SetShowViews(bool showViews) { package_.ShowViews->SetChecked(showViews); }

}  // namespace stilbrook
