#pragma once

#include <functional>
#include <string>

namespace stilbrook {

/// Rows an item reads beside those of its source: the tables embedded in
/// its documents. Once the item's rows are converted, it accounts for every
/// one of them.
class TItemAccount {
public:
    virtual ~TItemAccount() = default;

    /// Reports a line per table through `report`; false when a table's rows
    /// are not all accounted for (the item is then not verified). Raises
    /// when what it must read or write for it fails.
    virtual bool Account(const std::function<void(const std::string&)>& report) = 0;
};

}  // namespace stilbrook
