#include "wizard/MergeController.h"

#include <algorithm>

#include "platform/TextUtil.h"
#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/MergeOptions.h"
#include "session/SourceOptions.h"
#include "session/TableSourceOptions.h"
#include "wizard/MergeUIPackage.h"
#include "wizard/MergeView.h"

namespace stilbrook {

namespace {

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& held) { return SameText(held, name); });
}

}  // namespace

void TMergeController::CreateView() {
    auto& package = PackageAs<TMergeUIPackage>("TMergeUIPackage");
    SetView(std::make_unique<TMergeView>(package));
    MergeView().SetIdFromKey(true);
    MergeView().SetMaxDeletePercent(TMergeOptions::kDefaultMaxDeletePercent);
    // Several tables filling one collection would delete each other's documents.
    const bool oneTargetRun = destSet_ != nullptr && destSet_->DestOptions().InNTo1Run;
    MergeView().AllowDeletes(!oneTargetRun, "Several tables fill this collection: deletes cannot be carried over.");
    MergeView().ShowMerge(Merging());
    MergeView().SetKeyNote(KeyNote());
}

TMergeView& TMergeController::MergeView() const { return static_cast<TMergeView&>(*View()); }

bool TMergeController::Merging() const { return destSet_ != nullptr && SameText(destSet_->GetLoadType(), "Merge"); }

std::vector<std::string> TMergeController::KeyListOrder(const std::vector<std::string>& columns,
                                                        const std::vector<std::string>& first) {
    std::vector<std::string> ordered;
    for (const auto& name : first) {
        auto found = std::find_if(columns.begin(), columns.end(),
                                  [&](const std::string& column) { return SameText(column, name); });
        if (found != columns.end() && !Holds(ordered, *found)) ordered.push_back(*found);
    }
    for (const auto& column : columns) {
        if (!Holds(ordered, column)) ordered.push_back(column);
    }
    return ordered;
}

void TMergeController::EnsureKeys() {
    if (!MergeView().ChoosesKeys() || source_ == nullptr) return;
    if (keysFilled_ && !sourceChanged_) return;
    const auto& options = OptionsAs<TMergeOptions>("TMergeOptions");
    primaryKey_ = source_->AllColumns.empty() ? std::vector<std::string>() : source_->PrimaryKeyColumns();
    std::vector<std::string> wanted;
    if (!keysFilled_) {
        // The session's own key, or the table's.
        wanted = options.KeyFields.empty() ? primaryKey_ : options.KeyFields;
    } else if (!primaryKey_.empty()) {
        wanted = primaryKey_;
    } else {
        // A query read again keeps the columns ticked that it still has.
        for (const auto& column : MergeView().CheckedKeyColumns()) {
            if (Holds(source_->AllColumns, column)) wanted.push_back(column);
        }
    }
    MergeView().SetKeyColumns(KeyListOrder(source_->AllColumns, wanted), wanted);
    keysFilled_ = true;
    sourceChanged_ = false;
    MergeView().SetKeyNote(KeyNote());
}

std::string TMergeController::KeyNote() const {
    if (!MergeView().ChoosesKeys()) {
        const auto& options = OptionsAs<TMergeOptions>("TMergeOptions");
        if (!options.KeyFields.empty()) return "The columns " + Join(options.KeyFields, ", ") + " of each table.";
        return "Each table's own primary key (a table without one fails its item).";
    }
    // Until a merge needs it, the primary key is not read.
    if (!keysFilled_) return {};
    if (!primaryKey_.empty()) return "The primary key is " + Join(primaryKey_, ", ") + ".";
    if (source_ == nullptr || source_->AllColumns.empty()) return {};
    if (dynamic_cast<const TTableSourceOptions*>(source_) == nullptr) {
        return "A query has no primary key: tick the columns that identify a row.";
    }
    return source_->GetItemName() + " has no primary key: tick the columns that identify a row.";
}

void TMergeController::SourceChanged() {
    sourceChanged_ = true;
    if (View() != nullptr && Merging()) EnsureKeys();
}

void TMergeController::LoadTypeChanged() {
    if (View() == nullptr) return;
    MergeView().ShowMerge(Merging());
    if (Merging()) EnsureKeys();
}

void TMergeController::LoadOptions() {
    const auto& options = OptionsAs<TMergeOptions>("TMergeOptions");
    // What the page showed for another session is no guide for this one.
    keysFilled_ = false;
    MergeView().SetIdFromKey(options.IdFromKey);
    MergeView().SetSyncDeletes(options.SyncDeletes);
    MergeView().SetMaxDeletePercent(options.MaxDeletePercent);
    MergeView().ShowMerge(Merging());
    if (Merging()) EnsureKeys();
    MergeView().SetKeyNote(KeyNote());
}

void TMergeController::SaveOptions() {
    auto& options = OptionsAs<TMergeOptions>("TMergeOptions");
    if (!Merging()) {
        if (MergeView().ChoosesKeys()) options.KeyFields.clear();
        options.IdFromKey = true;
        options.SyncDeletes = false;
        options.MaxDeletePercent = TMergeOptions::kDefaultMaxDeletePercent;
        return;
    }
    if (MergeView().ChoosesKeys()) {
        EnsureKeys();
        std::vector<std::string> checked = MergeView().CheckedKeyColumns();
        // The primary key ticked as it is: the session follows the table's
        // key, unless it named these very columns already.
        if (checked == primaryKey_ && options.KeyFields != primaryKey_) checked.clear();
        options.KeyFields = checked;
    }
    options.IdFromKey = MergeView().IdFromKey();
    options.SyncDeletes = MergeView().SyncDeletes();
    options.MaxDeletePercent = MergeView().MaxDeletePercent();
}

bool TMergeController::Validate() {
    const auto& options = OptionsAs<TMergeOptions>("TMergeOptions");
    TFormControls& form = *Package()->Form();
    if (destSet_ != nullptr && !SameText(destSet_->GetLoadType(), "Merge") && !options.IncrementalColumn.empty()) {
        // As the run refuses it: a Replace keeps the changed rows alone, an
        // Append stores a row read again a second time.
        form.ShowMessage("Reading only the rows changed since the last run (by " + options.IncrementalColumn +
                         ") needs Merge: a Replace would leave the collection with those rows alone, and an Append "
                         "would store a row read again twice.");
        return false;
    }
    if (!Merging() || !MergeView().ChoosesKeys() || source_ == nullptr) return true;
    EnsureKeys();
    const std::vector<std::string> keys = MergeView().CheckedKeyColumns();
    if (keys.empty()) {
        form.ShowMessage("A merge needs a key: tick the columns that identify a row.");
        MergeView().FocusKeys();
        return false;
    }
    std::vector<std::string> mapped = source_->GetSelectedColumnNames();
    if (mapped.empty()) mapped = source_->AllColumns;
    for (const auto& key : keys) {
        if (Holds(mapped, key)) continue;
        form.ShowMessage("The key column " + key + " is not among the columns mapped into the collection: "
                         "include it in the Columns Map, or choose another key.");
        MergeView().FocusKeys();
        return false;
    }
    // A column stored as "_id" is the document's id: only as the whole key,
    // with "_id" the key's value, does it agree with the merge's own.
    const std::vector<std::string>& fields = destSet_->DestOptions().FieldNames;
    for (std::size_t i = 0; i < fields.size() && i < mapped.size(); ++i) {
        if (Trim(fields[i]) != "_id") continue;
        if (keys.size() == 1 && SameText(keys.front(), mapped[i]) && MergeView().IdFromKey()) break;
        form.ShowMessage("The column " + mapped[i] + " is mapped to _id: a merge then needs it alone as its key, "
                         "with _id the key's value.");
        MergeView().FocusKeys();
        return false;
    }
    return true;
}

}  // namespace stilbrook
