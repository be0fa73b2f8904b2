#pragma once

#include <functional>
#include <string>
#include <vector>

#include "wizard/DataConvertView.h"

namespace stilbrook {

class TMergeUIPackage;

/// The merge group of the target page as its controller sees it: the key
/// columns (listed in the order given, some ticked), the "_id" choice and
/// the carrying over of deletes with its limit, which can only be set
/// while deletes are carried over.
class TMergeView : public TDataConvertView {
public:
    explicit TMergeView(TMergeUIPackage& package);

    /// The page lists the key columns to choose from.
    bool ChoosesKeys() const;
    void ShowMerge(bool shown);
    bool MergeShown() const;

    /// Lists `columns`, ticking those of `checked` (by name, ignoring case).
    void SetKeyColumns(const std::vector<std::string>& columns, const std::vector<std::string>& checked);
    const std::vector<std::string>& KeyColumns() const { return keyColumns_; }
    /// The ticked columns in list order.
    std::vector<std::string> CheckedKeyColumns() const;
    void SetKeyNote(const std::string& text);
    void FocusKeys();

    bool IdFromKey() const;
    void SetIdFromKey(bool fromKey);
    bool SyncDeletes() const;
    void SetSyncDeletes(bool sync);
    int MaxDeletePercent() const;
    void SetMaxDeletePercent(int percent);
    /// Where deletes cannot be carried over, the box is cleared and
    /// disabled, and `why` says so beside it.
    void AllowDeletes(bool allowed, const std::string& why);

private:
    /// The limit follows the box.
    void UpdateLimit();

    TMergeUIPackage& package_;
    std::vector<std::string> keyColumns_;
    bool deletesAllowed_ = true;
};

}  // namespace stilbrook
