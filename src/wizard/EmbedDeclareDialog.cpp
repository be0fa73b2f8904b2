/*
 * Asks the user for a table, kind, field and join columns, and turns the answers into an embedding
 * without a foreign key. Declare shows the dialog until Read accepts its values or the user gives
 * up; Read fills in defaults and reports what is missing through problem. The result has no
 * collection or parent yet.
 */
#include "wizard/EmbedDeclareDialog.h"

#include "base/RttiUtil.h"
#include "controls/ComboControl.h"
#include "controls/FormControls.h"
#include "controls/LabelControl.h"
#include "controls/TextControl.h"
#include "platform/TextUtil.h"
#include "wizard/ModalForm.h"

namespace stilbrook {
namespace {

std::vector<std::string> ColumnList(const std::string& text) {
    std::vector<std::string> columns;
    for (const std::string& column : Split(text, ',')) {
        if (!Trim(column).empty()) columns.push_back(Trim(column));
    }
    return columns;
}

/// Array, Document, Merged: the kinds a plain join can be.
constexpr TEmbedding::TKind kKinds[] = {TEmbedding::TKind::Array, TEmbedding::TKind::Document,
                                        TEmbedding::TKind::Merged};

}  // namespace

std::optional<TEmbedding> TEmbedDeclareDialog::Declare(const std::vector<std::string>& tables,
                                                       const std::string& parentTable) {
    auto dialog = TRttiUtil::CreateAs<TModalForm>(TRttiUtil::QualifiedName("EmbedDeclareDlg"), "TEmbedDeclareDlg");
    TFormControls& form = dialog->Controls();
    form.Required<TComboControl>("cbbDeclareTable").SetItems(tables);
    auto& kind = form.Required<TComboControl>("cbbDeclareKind");
    // Read turns the position in this list into a kind through kKinds, so the two must keep the
    // same order.
    kind.SetItems({"Array", "Document", "Merged"});
    kind.SetItemIndex(0);
    form.Required<TLabelControl>("lblDeclareParentColumns").SetText("Columns of " + parentTable + ":");
    // The same dialog is shown again after a refusal. problem is new in each round because Read
    // takes any text in it as a refusal.
    while (dialog->ShowModal()) {
        std::string problem;
        if (std::optional<TEmbedding> declared = Read(form, problem)) return declared;
        form.ShowMessage(problem);
    }
    return std::nullopt;
}

std::optional<TEmbedding> TEmbedDeclareDialog::Read(TFormControls& form, std::string& problem) {
    TEmbedding declared;
    const std::string table = Trim(form.Required<TComboControl>("cbbDeclareTable").Text());
    const std::size_t dot = table.find('.');
    // Split at the first dot: "sales.Orders" gives schema sales and table Orders, while "Orders"
    // alone gives dbo and Orders.
    declared.Schema = dot == std::string::npos ? "dbo" : table.substr(0, dot);
    declared.Table = dot == std::string::npos ? table : table.substr(dot + 1);
    const int kind = form.Required<TComboControl>("cbbDeclareKind").ItemIndex();
    // No choice, or a position outside the three kinds, falls back to Array.
    declared.Kind = kKinds[kind < 0 || kind > 2 ? 0 : kind];
    declared.Columns = ColumnList(form.Required<TTextControl>("edtDeclareColumns").Text());
    declared.ParentColumns = ColumnList(form.Required<TTextControl>("edtDeclareParentColumns").Text());
    declared.Field = Trim(form.Required<TTextControl>("edtDeclareField").Text());
    // Comes after the table is split, so "sales.Orders" with no field given is embedded as Orders.
    if (declared.Field.empty()) declared.Field = declared.Table;
    if (declared.Table.empty()) {
        problem = "Name the table to embed.";
    } else if (declared.Columns.empty() || declared.Columns.size() != declared.ParentColumns.size()) {
        problem = "Name as many columns of " + declared.Table + " as of the table it hangs from, one at least, "
                  "separated by commas.";
    }
    if (!problem.empty()) return std::nullopt;
    return declared;
}

}  // namespace stilbrook
