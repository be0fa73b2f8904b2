#include "wizard/SourceQueryView.h"

#include "platform/TextUtil.h"
#include "wizard/SourceQueryUIPackage.h"

namespace stilbrook {

TSourceQueryView::TSourceQueryView(TSourceQueryUIPackage& package) : package_(package) {
    if (package_.GetFields != nullptr) {
        package_.GetFields->OnChange = [this] { DoChange(package_.GetFields); };
    }
}

bool TSourceQueryView::Validate() {
    if (Trim(SqlText()).empty()) {
        package_.Form()->ShowMessage("Please input query.");
        package_.Sql->SetFocus();
        return false;
    }
    return true;
}

std::string TSourceQueryView::SqlText() const { return package_.Sql->Text(); }

void TSourceQueryView::SetSqlText(const std::string& sql) { package_.Sql->SetText(sql); }

}  // namespace stilbrook
