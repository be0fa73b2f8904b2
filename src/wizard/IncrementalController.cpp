#include "wizard/IncrementalController.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "session/MergeOptions.h"
#include "session/SourceOptions.h"
#include "wizard/IncrementalUIPackage.h"
#include "wizard/IncrementalView.h"

namespace stilbrook {

std::vector<TIncrementalController::TCandidate> TIncrementalController::Candidates(
    const std::vector<std::pair<std::string, std::string>>& columns) {
    std::vector<TCandidate> candidates;
    for (TIncrementalMark::TKind kind : {TIncrementalMark::TKind::RowVersion, TIncrementalMark::TKind::DateTime,
                                         TIncrementalMark::TKind::Integer}) {
        for (const auto& [name, type] : columns) {
            if (TIncrementalMark::KindOf(type) == kind) candidates.push_back({name, LowerCase(Trim(type)), kind});
        }
    }
    return candidates;
}

void TIncrementalController::CreateView() {
    // Only the page of one table or query reads incrementally.
    auto* package = dynamic_cast<TIncrementalUIPackage*>(Package());
    if (package == nullptr) return;
    SetView(std::make_unique<TIncrementalView>(*package));
    IncrementalView()->OnColumnChange = [this] { UpdateChoice(); };
    FillColumns("");
}

TIncrementalView* TIncrementalController::IncrementalView() const {
    return static_cast<TIncrementalView*>(View());
}

void TIncrementalController::SourceChanged() {
    if (View() != nullptr) FillColumns(ChosenColumn());
}

void TIncrementalController::FillColumns(const std::string& chosen) {
    candidates_.clear();
    unlisted_.clear();
    std::string note;
    // No table chosen, or a query not read yet: nothing to ask the server.
    if (source_ != nullptr && !source_->AllColumns.empty()) {
        try {
            candidates_ = Candidates(source_->ColumnServerTypes());
            if (candidates_.empty()) note = "The source has no rowversion, date or integer column.";
        } catch (const EStilbrook& error) {
            // A query that cannot stand as a derived table cannot be read
            // incrementally either; the page says why.
            note = std::string("No column can be offered: ") + error.what();
        }
    }
    std::vector<std::string> items{kEveryRow};
    int index = 0;
    for (const auto& candidate : candidates_) {
        if (!chosen.empty() && SameText(candidate.Column, chosen)) index = static_cast<int>(items.size());
        items.push_back(candidate.Column + " (" + candidate.Type + ")");
    }
    if (!chosen.empty() && index == 0) {
        unlisted_ = chosen;
        index = static_cast<int>(items.size());
        items.push_back(chosen + " (not a rising column of this source)");
    }
    IncrementalView()->SetChoices(items, index);
    IncrementalView()->SetNote(note);
    UpdateChoice();
}

std::string TIncrementalController::ChosenColumn() const {
    const int index = IncrementalView()->ChosenIndex();
    if (index >= 1 && index <= static_cast<int>(candidates_.size())) return candidates_[index - 1].Column;
    if (index == static_cast<int>(candidates_.size()) + 1) return unlisted_;
    return {};
}

void TIncrementalController::UpdateChoice() {
    const std::string column = ChosenColumn();
    IncrementalView()->EnableReadEverything(!column.empty());
    const int index = IncrementalView()->ChosenIndex();
    const bool candidate = index >= 1 && index <= static_cast<int>(candidates_.size());
    // A column of unknown kind keeps its seconds in sight.
    IncrementalView()->ShowOverlap(!column.empty() &&
                                   (!candidate || candidates_[index - 1].Kind == TIncrementalMark::TKind::DateTime));
}

void TIncrementalController::LoadOptions() {
    if (View() == nullptr) return;
    const auto& options = OptionsAs<TMergeOptions>("TMergeOptions");
    IncrementalView()->SetOverlapSeconds(options.IncrementalOverlapSeconds);
    IncrementalView()->SetReadEverything(readEverything_ != nullptr && *readEverything_);
    FillColumns(options.IncrementalColumn);
}

void TIncrementalController::SaveOptions() {
    if (View() == nullptr) return;
    auto& options = OptionsAs<TMergeOptions>("TMergeOptions");
    options.IncrementalColumn = ChosenColumn();
    options.IncrementalOverlapSeconds = IncrementalView()->OverlapShown() ? IncrementalView()->OverlapSeconds() : 0;
    if (readEverything_ != nullptr) {
        *readEverything_ = !options.IncrementalColumn.empty() && IncrementalView()->ReadEverything();
    }
}

bool TIncrementalController::Validate() {
    if (View() == nullptr || unlisted_.empty() || ChosenColumn() != unlisted_) return true;
    Package()->Form()->ShowMessage("The source has no rowversion, date or integer column " + unlisted_ +
                                   ": choose one of the columns listed, or read every row.");
    IncrementalView()->FocusColumn();
    return false;
}

}  // namespace stilbrook
