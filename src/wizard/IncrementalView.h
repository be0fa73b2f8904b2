#pragma once

#include <functional>
#include <string>
#include <vector>

#include "wizard/DataConvertView.h"

namespace stilbrook {

class TIncrementalUIPackage;

/// The incremental read of the source page as its controller sees it: a
/// list of choices (the first reads every row), the seconds a date column
/// is read again below the mark, "read everything this time" and a note.
class TIncrementalView : public TDataConvertView {
public:
    explicit TIncrementalView(TIncrementalUIPackage& package);

    /// The user chose another column; set by the controller.
    std::function<void()> OnColumnChange;

    void SetChoices(const std::vector<std::string>& items, int chosen);
    int ChosenIndex() const;
    /// "Read everything this time" can be ticked only with a column chosen.
    void EnableReadEverything(bool enabled);
    bool ReadEverything() const;
    void SetReadEverything(bool checked);
    void ShowOverlap(bool shown);
    bool OverlapShown() const;
    int OverlapSeconds() const;
    void SetOverlapSeconds(int seconds);
    void SetNote(const std::string& text);
    void FocusColumn();

private:
    TIncrementalUIPackage& package_;
};

}  // namespace stilbrook
