// The embedded tables page's edits: adding, declaring, removing and the
// editor of the chosen embedding.
#include <algorithm>

#include "platform/TextUtil.h"
#include "session/ConvertSession.h"
#include "session/SourceOptions.h"
#include "session/SourceSetOptions.h"
#include "wizard/DocumentPreviewController.h"
#include "wizard/EmbedAddDialog.h"
#include "wizard/EmbedCatalogue.h"
#include "wizard/EmbedController.h"
#include "wizard/EmbedDeclareDialog.h"
#include "wizard/EmbedTree.h"
#include "wizard/EmbedUIPackage.h"

namespace stilbrook {
namespace {

// Spaces around names and empty entries are dropped: "OrderId, , LineNo" gives OrderId and LineNo,
// and blank text gives an empty list.
std::vector<std::string> ColumnList(const std::string& text) {
    std::vector<std::string> columns;
    for (const std::string& column : Split(text, ',')) {
        if (!Trim(column).empty()) columns.push_back(Trim(column));
    }
    return columns;
}

// A path joins fields with ".", so a field holding one would read as two levels.
bool FieldNameValid(const std::string& field) {
    return !field.empty() && field.find('.') == std::string::npos && !field.starts_with("$");
}

}  // namespace

// Offers the relationships of the chosen node's table, or of the root's when no embedding is
// chosen. Reading the catalogue can throw; the message is then shown and nothing is added.
void TEmbedController::AddOffered() {
    const auto [schema, table] = NodeTable();
    if (table.empty()) return;
    std::vector<TEmbedding> offered;
    try {
        offered = Catalogue().Offered(schema, table);
    } catch (const std::exception& error) {
        Page().Form()->ShowMessage(error.what());
        return;
    }
    if (offered.empty()) {
        Page().Form()->ShowMessage("The catalogue knows no relationship of " + schema + "." + table +
                                   ". Declare one to embed a table it has no foreign key to.");
        return;
    }
    if (std::optional<std::size_t> chosen = TEmbedAddDialog::Choose(offered, schema + "." + table)) Take(offered[*chosen]);
}

void TEmbedController::Declare() {
    const auto [schema, table] = NodeTable();
    if (table.empty()) return;
    std::vector<std::string> tables;
    try {
        // The list holds the tables of the node's own schema. The same node's table is named to
        // the dialog as the parent, which fits because Take hangs the result from that node.
        tables = Catalogue().Tables(schema);
    } catch (const std::exception& error) {
        Page().Form()->ShowMessage(error.what());
        return;
    }
    if (std::optional<TEmbedding> declared = TEmbedDeclareDialog::Declare(tables, schema + "." + table)) {
        Take(*declared);
    }
}

// Sets the collection and parent from the page's present choice, as the offered and declared
// embeddings come without them. With the root chosen the parent is empty.
void TEmbedController::Take(TEmbedding embedding) {
    const TEmbedTarget* target = Target();
    if (target == nullptr) return;
    embedding.Collection = target->Collection;
    embedding.Parent = currentPath_;
    // A second embedding of the same table takes a field of its own.
    const std::string field = embedding.Field;
    const std::vector<TEmbedding> same = working_.Of(target->Collection);
    auto taken = [&] {
        return std::any_of(same.begin(), same.end(),
                           [&](const TEmbedding& other) { return other.Path() == embedding.Path(); });
    };
    // The number goes on the first name, not on the last try: with Orders and Orders_2 taken, the
    // field becomes Orders_3. The lambda sees each try because it captures the embedding by
    // reference.
    for (int n = 2; taken(); ++n) embedding.Field = field + "_" + std::to_string(n);
    try {
        working_.Add(embedding);
    } catch (const std::exception& error) {
        Page().Form()->ShowMessage(error.what());
        return;
    }
    // The choice moves to the new node only after Add has accepted it; a refusal leaves both the
    // choice and the tree as they were.
    currentPath_ = embedding.Path();
    Changed();
    ShowEditor();
}

void TEmbedController::RemoveCurrent() {
    const TEmbedding* embedding = Current();
    const TEmbedTarget* target = Target();
    if (embedding == nullptr || target == nullptr) return;
    // Copied before the removal, because the pointer from Current leads into the list that Remove
    // changes.
    const std::string path = embedding->Path();
    working_.Remove(target->Collection, path);
    const std::size_t dot = path.rfind('.');
    // The choice moves up to the parent: removing "a.b.c" chooses "a.b", and removing "a" chooses
    // the root.
    currentPath_ = dot == std::string::npos ? std::string() : path.substr(0, dot);
    Changed();
    ShowEditor();
}

}  // namespace stilbrook

namespace stilbrook {

// Fills the editor from the chosen embedding, or empties and disables it when the root is chosen
// or there is no target. It must run after the path or target changes, or the boxes would still
// show the previous node.
void TEmbedController::ShowEditor() {
    TEmbedUIPackage& page = Page();
    const TEmbedding* embedding = Current();
    page.Editor->SetEnabled(embedding != nullptr);
    if (embedding == nullptr) {
        page.Field->SetText("");
        page.Kind->SetItemIndex(-1);
        page.Join->SetText(Target() == nullptr ? "" : "Choose a node of the tree to add to, or an embedded table "
                                                      "to edit.");
        page.OrderBy->SetText("");
        page.Limit->SetValue(0);
        page.KeepJoinColumns->SetChecked(false);
        page.Columns->SetRowCount(0);
        return;
    }
    page.Field->SetText(embedding->Field);
    // The list's positions are the kinds' enum values, which KindChosen relies on when it casts
    // back.
    page.Kind->SetItemIndex(static_cast<int>(embedding->Kind));
    page.Join->SetText(TEmbedTree::Source(*embedding) +
                       (embedding->ForeignKey.empty() ? "" : " (foreign key " + embedding->ForeignKey + ")"));
    page.OrderBy->SetText(Join(embedding->OrderBy, ", "));
    // Order and limit can be edited for arrays alone; another kind still shows the values it
    // holds.
    page.OrderBy->SetEnabled(embedding->IsArray());
    page.Limit->SetValue(embedding->Limit);
    page.Limit->SetEnabled(embedding->IsArray());
    page.KeepJoinColumns->SetChecked(embedding->KeepJoinColumns);
    ShowColumns(*embedding);
}

// Joins two lists by column name: the columns that can be taken, and those taken with their
// fields. With Id and Name offered and Name taken as title, Id is unchecked with "Id" as its field
// and Name is checked with "title". If the catalogue cannot be read for the offered columns, the
// grid is left with no rows.
void TEmbedController::ShowColumns(const TEmbedding& embedding) {
    TGridControl& grid = *Page().Columns;
    std::vector<std::string> offered;
    std::vector<std::pair<std::string, std::string>> taken;
    try {
        const std::vector<TEmbedding> embeddings = working_.Of(Target() != nullptr ? Target()->Collection : "");
        offered = Tree().Offered(embedding, embeddings);
        taken = Tree().Fields(embedding, embeddings);
    } catch (const std::exception&) {
        // The tree says why it shows no fields.
    }
    grid.SetRowCount(static_cast<int>(offered.size()));
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const int row = static_cast<int>(i);
        auto found = std::find_if(taken.begin(), taken.end(),
                                  [&](const auto& pair) { return SameText(pair.first, offered[i]); });
        grid.SetChecked(0, row, found != taken.end());
        grid.SetCell(1, row, offered[i]);
        grid.SetCell(2, row, found != taken.end() ? found->second : offered[i]);
    }
}

void TEmbedController::FieldEdited() {
    TEmbedding* embedding = Current();
    const TEmbedTarget* target = Target();
    if (embedding == nullptr || target == nullptr) return;
    const std::string field = Trim(Page().Field->Text());
    const std::string oldPath = embedding->Path();
    const std::string newPath = embedding->Parent.empty() ? field : embedding->Parent + "." + field;
    const std::vector<TEmbedding> same = working_.Of(target->Collection);
    // The embedding's own path is left out, or its present name would count as taken.
    const bool taken = std::any_of(same.begin(), same.end(), [&](const TEmbedding& other) {
        return other.Path() == newPath && other.Path() != oldPath;
    });
    // A name that cannot be stays in the box only: Next says why.
    if (!FieldNameValid(field) || taken) return;
    embedding->Field = field;
    // Embeddings name their parent by path, so a rename must reach the deeper levels too: renaming
    // orders to sales turns the parent "orders.lines" into "sales.lines". The "." added to the old
    // path keeps a parent "orders2" from matching.
    for (TEmbedding& other : working_.Embeddings) {
        if (other.Parent == oldPath) {
            other.Parent = newPath;
        } else if (other.Parent.starts_with(oldPath + ".")) {
            other.Parent = newPath + other.Parent.substr(oldPath.size());
        }
    }
    currentPath_ = newPath;
    Changed();
}

void TEmbedController::KindChosen() {
    TEmbedding* embedding = Current();
    if (embedding == nullptr) return;
    const int index = Page().Kind->ItemIndex();
    if (index < 0) return;
    const auto kind = static_cast<TEmbedding::TKind>(index);
    const bool link = embedding->Kind == TEmbedding::TKind::ManyToMany;
    // True when the choice goes into or out of many-to-many, which depends on a link table that a
    // change of kind can neither supply nor drop. Changes among array, document and merged pass.
    if ((kind == TEmbedding::TKind::ManyToMany) != link) {
        Page().Form()->ShowMessage(link ? "A many-to-many embedding goes through its link table; remove it and add "
                                          "the link table itself to embed it otherwise."
                                        : "Only a table reached through a link table is many-to-many: choose it "
                                          "among the relationships Add offers.");
        // The box already shows the refused kind, so it is put back to the one the embedding
        // keeps.
        Page().Kind->SetItemIndex(static_cast<int>(embedding->Kind));
        return;
    }
    embedding->Kind = kind;
    Changed();
    ShowEditor();
}

void TEmbedController::EditorEdited() {
    TEmbedding* embedding = Current();
    if (embedding == nullptr) return;
    TEmbedUIPackage& page = Page();
    embedding->OrderBy = ColumnList(page.OrderBy->Text());
    // A negative entry is stored as 0.
    embedding->Limit = static_cast<int>(std::max<std::int64_t>(0, page.Limit->Value()));
    const bool keep = page.KeepJoinColumns->Checked();
    if (keep != embedding->KeepJoinColumns) {
        embedding->KeepJoinColumns = keep;
        // The join's columns come or go from the list, and with them a
        // choice that named the others.
        embedding->SelectedColumns.clear();
        embedding->DestFields.clear();
        // The grid is refilled here because Changed redraws the tree but not the editor.
        ShowColumns(*embedding);
    }
    Changed();
}

void TEmbedController::ColumnsEdited() {
    TEmbedding* embedding = Current();
    if (embedding == nullptr) return;
    const TGridControl& grid = *Page().Columns;
    std::vector<std::string> selected;
    std::vector<std::string> fields;
    bool ownNames = false;
    for (int row = 0; row < grid.RowCount(); ++row) {
        const std::string column = grid.Cell(1, row);
        std::string field = Trim(grid.Cell(2, row));
        // An emptied field box means the column's own name, so it does not count as a rename.
        if (field.empty()) field = column;
        // Unchecked rows add to neither list, which keeps selected and fields paired by position.
        if (!grid.Checked(0, row)) continue;
        selected.push_back(column);
        fields.push_back(field);
        ownNames = ownNames || field != column;
    }
    // The columns the run takes by itself, under their own names, are
    // saved as no choice: the embedding then follows the table's columns
    // (and the joins below it).
    std::vector<std::string> defaults;
    try {
        defaults = Tree().Defaults(*embedding, working_.Of(Target() != nullptr ? Target()->Collection : ""));
    } catch (const std::exception&) {
        // With no defaults to compare, a selection is saved as it stands.
        defaults.clear();
    }
    // Both lists follow the catalogue's column order, so a plain comparison is enough. With
    // defaults Id, Name and City, checking those three unrenamed saves an empty choice; unchecking
    // City saves Id and Name.
    const bool asDefault = !ownNames && !selected.empty() && selected == defaults;
    embedding->SelectedColumns = asDefault ? std::vector<std::string>() : selected;
    // One renamed column is enough to save the fields of the whole selection: Name as title beside
    // Id saves Id and title. Without a rename the list stays empty and the column names serve.
    embedding->DestFields = ownNames ? fields : std::vector<std::string>();
    Changed();
}

// Saves to the session at once, so an edit does not wait for the page to be left. The editor is
// not refilled here: callers whose edit alters its other controls call ShowEditor afterwards.
void TEmbedController::Changed() {
    ShowTree();
    SaveOptions();
}

}  // namespace stilbrook
