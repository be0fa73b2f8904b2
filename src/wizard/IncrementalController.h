#pragma once

#include <string>
#include <utility>
#include <vector>

#include "session/IncrementalMark.h"
#include "wizard/DataConvertController.h"

namespace stilbrook {

class TIncrementalView;
class TSourceOptions;

/// The incremental read of the source page (`TMergeOptions`): the column
/// whose values rise with every change, chosen from the source's rowversion
/// columns first, then its date and time columns, then its integer ones
/// (no other type is offered), and "read everything this time", which only
/// the wizard's own run takes (it is never saved). A page without these
/// controls (a session of many tables) has nothing to do.
class TIncrementalController : public TDataConvertController {
public:
    /// One column that can carry the mark.
    struct TCandidate {
        std::string Column;
        std::string Type;
        TIncrementalMark::TKind Kind;
    };
    /// The columns of `columns` (name and server type) that can carry the
    /// mark: rowversion, then date and time, then integer, each kind in
    /// column order.
    static std::vector<TCandidate> Candidates(const std::vector<std::pair<std::string, std::string>>& columns);
    /// The first choice of the list.
    static constexpr const char* kEveryRow = "(none: read every row)";

    void CreateView() override;
    void SaveOptions() override;
    void LoadOptions() override;
    /// A column the list holds only because it was chosen before (the
    /// source has no such rising column) is refused.
    bool Validate() override;

    void SetSourceOptions(TSourceOptions* source) { source_ = source; }
    /// Where a run from the wizard learns to read everything (the
    /// session's `ReadEverything`).
    void SetReadEverything(bool* readEverything) { readEverything_ = readEverything; }
    /// Lists the new source's columns; the chosen one stays chosen.
    void SourceChanged();

    TIncrementalView* IncrementalView() const;

private:
    /// Lists the source's candidates with `chosen` chosen; a chosen column
    /// that is not one of them is listed after them, marked.
    void FillColumns(const std::string& chosen);
    std::string ChosenColumn() const;
    /// The read-everything box and the seconds follow the column.
    void UpdateChoice();

    TSourceOptions* source_ = nullptr;
    bool* readEverything_ = nullptr;
    std::vector<TCandidate> candidates_;
    /// A chosen column that is no candidate; empty when there is none.
    std::string unlisted_;
};

}  // namespace stilbrook
