#pragma once

#include <string>
#include <vector>

#include "controls/Control.h"

namespace stilbrook {

/// A tree of rows under a header, each row a text per column and a
/// picture that tells what it stands for. Its owner names every row by a
/// key of its own and gives the key of the row it hangs from (empty: a top
/// row). `OnChange` fires when the user makes another row current.
class TTreeControl : public TControl {
public:
    enum class TIcon { None, Table, Column, Array, Document, Merged, Link };

    struct TRow {
        std::string Key;
        std::string Parent;
        std::vector<std::string> Texts;
        TIcon Icon = TIcon::None;
        bool operator==(const TRow&) const = default;
    };

    virtual void SetColumns(const std::vector<std::string>& headers) = 0;
    /// Replaces every row, each after the row it hangs from, and shows them
    /// all unfolded; no row is current afterwards.
    virtual void SetRows(const std::vector<TRow>& rows) = 0;
    virtual std::vector<TRow> Rows() const = 0;
    /// Empty when no row is current.
    virtual std::string CurrentKey() const = 0;
    /// Makes the row of `key` current and scrolls to it; none for an unknown key.
    virtual void SelectKey(const std::string& key) = 0;
};

}  // namespace stilbrook
