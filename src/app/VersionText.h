#pragma once

#include <string_view>

namespace stilbrook {

/// Dotted version numbers ("1.4.10") as the update check compares them.
class TVersionText {
public:
    /// True when `offered` is a later version than `running`: parts compared
    /// as numbers from the left, a missing part counting as 0. Text that is
    /// not a dotted number is never newer.
    static bool IsNewer(std::string_view offered, std::string_view running);
};

}  // namespace stilbrook
