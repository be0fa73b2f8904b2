#include "wizard/EmbedAddDialog.h"

#include <memory>

#include "base/RttiUtil.h"
#include "controls/FormControls.h"
#include "controls/GridControl.h"
#include "controls/LabelControl.h"
#include "wizard/EmbedTree.h"
#include "wizard/ModalForm.h"

namespace stilbrook {

std::string TEmbedAddDialog::KindText(TEmbedding::TKind kind) {
    switch (kind) {
        case TEmbedding::TKind::Array: return "Array (one-to-many)";
        case TEmbedding::TKind::Document: return "Document (many-to-one)";
        case TEmbedding::TKind::Merged: return "Merged fields";
        case TEmbedding::TKind::ManyToMany: return "Array (many-to-many)";
    }
    return {};
}

std::optional<std::size_t> TEmbedAddDialog::Choose(const std::vector<TEmbedding>& offered,
                                                   const std::string& table) {
    auto dialog = TRttiUtil::CreateAs<TModalForm>(TRttiUtil::QualifiedName("EmbedAddDlg"), "TEmbedAddDlg");
    dialog->Controls().Required<TLabelControl>("lblRelations").SetText("&Relationships the catalogue gives " + table +
                                                                       ":");
    auto& grid = dialog->Controls().Required<TGridControl>("grdRelations");
    grid.SetColumns({"Field", "Kind", "Table", "Join"});
    for (int column = kField; column <= kJoin; ++column) grid.SetColumnKind(column, TGridControl::TColumnKind::ReadOnly);
    grid.SetRowCount(static_cast<int>(offered.size()));
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const int row = static_cast<int>(i);
        grid.SetCell(kField, row, offered[i].Field);
        grid.SetCell(kKind, row, KindText(offered[i].Kind));
        grid.SetCell(kTable, row, offered[i].Schema + "." + offered[i].Table);
        grid.SetCell(kJoin, row, TEmbedTree::Source(offered[i]));
    }
    if (!offered.empty()) grid.SelectRow(0);
    if (!dialog->ShowModal()) return std::nullopt;
    const int row = grid.CurrentRow();
    if (row < 0 || row >= static_cast<int>(offered.size())) return std::nullopt;
    return static_cast<std::size_t>(row);
}

}  // namespace stilbrook
