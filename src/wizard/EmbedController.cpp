/*
 * Drives the embedded tables page over working_, a copy of the session's embeddings that the
 * controls edit. LoadOptions copies the embeddings in, reads a target for each session item filled
 * from a table and redraws the page; SaveOptions copies them back. The choice is kept as
 * targetIndex_ and the dotted currentPath_ rather than as pointers, and Target and Current look it
 * up afresh, since both lists can change between events. The catalogue is made when first needed
 * and dropped at each load.
 */
#include "wizard/EmbedController.h"

#include <algorithm>

#include "log/Log.h"
#include "log/Logger.h"
#include "platform/TextUtil.h"
#include "session/ConvertSession.h"
#include "session/ConvertTypeOptions.h"
#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/SourceSetOptions.h"
#include "session/TableSourceOptions.h"
#include "sqlserver/DBObjectFactory.h"
#include "wizard/DocumentPreviewController.h"
#include "wizard/EmbedAddDialog.h"
#include "wizard/EmbedCatalogue.h"
#include "wizard/EmbedDeclareDialog.h"
#include "wizard/EmbedTree.h"
#include "wizard/EmbedUIPackage.h"

namespace stilbrook {
namespace {

/// The kind list's order is the kinds' own.
const std::vector<std::string> kKindItems = {"Array [ ]", "Document { }", "Merged fields (prefix)",
                                             "Many-to-many [ ]"};

}  // namespace

// The preview asks for its item through the callback, so it follows the collection chosen at that
// moment, with -1 for no target. Capturing this holds because the controller owns the preview.
TEmbedController::TEmbedController() : preview_(std::make_unique<TDocumentPreviewController>()) {
    preview_->SetRows(1);
    preview_->SetIndented(true);
    preview_->ItemToPreview = [this] { return Target() != nullptr ? Target()->Item : -1; };
}

// Defined here, where the catalogue and preview types are complete: the header only declares them,
// and unique_ptr needs the whole type to delete one.
TEmbedController::~TEmbedController() = default;

TEmbedUIPackage& TEmbedController::Page() const { return PackageAs<TEmbedUIPackage>("TEmbedUIPackage"); }

// A package of another type, or one whose tree is not set, counts as no page.
bool TEmbedController::HasPage() const {
    const auto* package = dynamic_cast<const TEmbedUIPackage*>(Package());
    return package != nullptr && package->Tree != nullptr;
}

void TEmbedController::CreateView() {
    if (!HasPage()) return;
    preview_->SetSession(session_);
    preview_->Init(&Page().Preview);
    Page().Tree->SetColumns({"Field", "From"});
    Page().Kind->SetItems(kKindItems);
    Page().Columns->SetColumns({"Include", "Column", "Field"});
    Page().Columns->SetColumnKind(0, TGridControl::TColumnKind::Check);
    Page().Columns->SetColumnKind(1, TGridControl::TColumnKind::ReadOnly);
    HookControls();
    HookEditor();
    ShowEditor();
}

void TEmbedController::HookControls() {
    TEmbedUIPackage& page = Page();
    page.Tree->OnChange = [this] { NodeChosen(); };
    page.Add->OnChange = [this] { AddOffered(); };
    page.Declare->OnChange = [this] { Declare(); };
    page.Remove->OnChange = [this] { RemoveCurrent(); };
    if (page.Collection != nullptr) {
        page.Collection->OnChange = [this] {
            // ItemIndex may be negative with nothing chosen, which becomes 0. The path is dropped
            // because it names an embedding within one collection: the next one may hold the same
            // path, and its node would then be selected.
            targetIndex_ = std::max(0, Page().Collection->ItemIndex());
            currentPath_.clear();
            ShowTree();
            ShowEditor();
            preview_->Show();
        };
    }
}

void TEmbedController::HookEditor() {
    TEmbedUIPackage& page = Page();
    page.Field->OnChange = [this] { FieldEdited(); };
    page.Kind->OnChange = [this] { KindChosen(); };
    page.OrderBy->OnChange = [this] { EditorEdited(); };
    page.Limit->OnChange = [this] { EditorEdited(); };
    page.KeepJoinColumns->OnChange = [this] { EditorEdited(); };
    page.Columns->OnChange = [this] { ColumnsEdited(); };
}

void TEmbedController::SaveOptions() {
    // Before the first load working_ is still empty, and saving it would wipe the session's
    // embeddings.
    if (!HasPage() || !loaded_) return;
    OptionsAs<TEmbedOptions>("TEmbedOptions").Embeddings = working_.Embeddings;
}

// The order matters. ReadTargets brings targetIndex_ into range before FillCollections uses it,
// and Current can tell whether the chosen path still exists only once the targets and working_ are
// both new.
void TEmbedController::LoadOptions() {
    if (!HasPage()) return;
    working_.Embeddings = OptionsAs<TEmbedOptions>("TEmbedOptions").Embeddings;
    loaded_ = true;
    // The catalogue holds a reference to the session's dictionary and keeps the tables it has
    // read, so a load starts over with a new one.
    catalogue_.reset();
    ReadTargets();
    FillCollections();
    if (!currentPath_.empty() && Current() == nullptr) currentPath_.clear();
    ShowTree();
    ShowEditor();
}

void TEmbedController::Enter() {
    if (!HasPage()) return;
    LoadOptions();
    preview_->Show();
}

bool TEmbedController::Validate() {
    if (!HasPage() || !loaded_) return true;
    // FieldEdited leaves a refused name in the box and the embedding unchanged, so a difference
    // between the two means the name was turned down.
    if (Current() != nullptr && Trim(Page().Field->Text()) != Current()->Field) {
        Page().Form()->ShowMessage("\"" + Page().Field->Text() + "\" cannot be the field of " + Current()->Table +
                                   ": a field name is not empty, holds no \".\", starts with no \"$\" and is "
                                   "not taken by another of the same document.");
        Page().Field->SetFocus();
        return false;
    }
    try {
        // Add throws on an embedding it refuses; trying them on a scratch set leaves working_ as
        // it was.
        TEmbedOptions check;
        for (const TEmbedding& embedding : working_.Embeddings) check.Add(embedding);
    } catch (const std::exception& error) {
        Page().Form()->ShowMessage(error.what());
        return false;
    }
    return true;
}

}  // namespace stilbrook

namespace stilbrook {

void TEmbedController::ReadTargets() {
    targets_.clear();
    if (session_ == nullptr) return;
    const bool many = session_->ConvertTypeOptions().Shape() == TSessionShape::NToN;
    for (int item = 0; item < session_->GetItemCount(); ++item) {
        try {
            // This comes first: the source and destination options read below are those of the
            // item set up here.
            session_->ConfigOne(item);
            auto* source = dynamic_cast<TTableSourceOptions*>(&session_->SourceSet().SourceOptions());
            if (source == nullptr) continue;
            TEmbedTarget target;
            target.Shown = session_->DestSet().DestOptions().GetItemName();
            target.Collection = many ? target.Shown : std::string();
            target.Schema = source->Schema();
            target.Table = source->Table();
            target.Columns = source->GetSelectedColumnNames();
            if (target.Columns.empty()) target.Columns = source->AllColumns;
            // The fields are the field map's names for those columns.
            const std::vector<std::string>& names = session_->DestSet().DestOptions().FieldNames;
            // Names pair with columns by position, so they count only when the sizes agree: three
            // columns with two names give the three column names as fields.
            target.Fields = names.size() == target.Columns.size() ? names : target.Columns;
            // The session's own index, not the place in targets_: when item 1 is skipped, item 2
            // lands at place 1.
            target.Item = item;
            targets_.push_back(target);
        } catch (const std::exception& error) {
            // The item's failure is the run's to report; the page offers the others.
            TLog::GetLogger().Debug(std::string("Embedded tables: ") + error.what());
        }
    }
    if (targetIndex_ >= static_cast<int>(targets_.size())) targetIndex_ = 0;
}

void TEmbedController::FillCollections() {
    TEmbedUIPackage& page = Page();
    if (page.Collection == nullptr) return;
    const bool many = session_ != nullptr && session_->ConvertTypeOptions().Shape() == TSessionShape::NToN;
    page.Collection->SetVisible(many);
    if (page.CollectionCaption != nullptr) page.CollectionCaption->SetVisible(many);
    std::vector<std::string> names;
    for (const TEmbedTarget& target : targets_) names.push_back(target.Shown);
    page.Collection->SetItems(names);
    if (!names.empty()) page.Collection->SetItemIndex(targetIndex_);
}

// The pointer leads into targets_ and lasts until ReadTargets runs again; it is null when there
// are no targets.
const TEmbedTarget* TEmbedController::Target() const {
    if (targetIndex_ < 0 || targetIndex_ >= static_cast<int>(targets_.size())) return nullptr;
    return &targets_[static_cast<std::size_t>(targetIndex_)];
}

// Needs a session. The calls come after a target was found, and ReadTargets makes none without a
// session.
TEmbedCatalogue& TEmbedController::Catalogue() {
    if (!catalogue_) {
        TDBDictionary& dictionary = session_->SourceSet().SourceOptions().Services().Database().Dictionary();
        catalogue_ = std::make_unique<TEmbedCatalogue>(dictionary);
    }
    return *catalogue_;
}

TEmbedTree TEmbedController::Tree() { return TEmbedTree(Catalogue()); }

void TEmbedController::ShowTree() {
    TEmbedUIPackage& page = Page();
    const TEmbedTarget* target = Target();
    if (target == nullptr) {
        page.Tree->SetRows({});
    } else {
        page.Tree->SetRows(Tree().Rows(*target, working_.Of(target->Collection)));
        page.Tree->SelectKey(currentPath_.empty() ? TEmbedTree::kRootKey : TEmbedTree::KeyOf(currentPath_));
    }
    page.Add->SetEnabled(target != nullptr);
    page.Declare->SetEnabled(target != nullptr);
    page.Remove->SetEnabled(Current() != nullptr);
}

void TEmbedController::NodeChosen() {
    const std::string key = Page().Tree->CurrentKey();
    // A field's row stands for the node it belongs to.
    std::string path = TEmbedTree::PathOf(key);
    // A field's key is "f:", its node's key, "/" and the column, so "f:e:orders.lines/Qty" gives
    // "orders.lines". The root's fields start with "f:/" and leave the path empty, which chooses
    // the root.
    if (path.empty() && key.starts_with("f:e:")) path = key.substr(4, key.rfind('/') - 4);
    currentPath_ = path;
    Page().Remove->SetEnabled(Current() != nullptr);
    ShowEditor();
}

// An embedding that names no collection belongs to whichever target is shown. The pointer leads
// into working_.Embeddings, so it must not be kept across an Add or Remove.
TEmbedding* TEmbedController::Current() {
    const TEmbedTarget* target = Target();
    if (target == nullptr || currentPath_.empty()) return nullptr;
    for (TEmbedding& embedding : working_.Embeddings) {
        const bool ours = embedding.Collection.empty() || SameText(embedding.Collection, target->Collection);
        if (ours && embedding.Path() == currentPath_) return &embedding;
    }
    return nullptr;
}

std::pair<std::string, std::string> TEmbedController::NodeTable() {
    if (const TEmbedding* embedding = Current()) return {embedding->Schema, embedding->Table};
    const TEmbedTarget* target = Target();
    return target == nullptr ? std::pair<std::string, std::string>() : std::pair{target->Schema, target->Table};
}

}  // namespace stilbrook
