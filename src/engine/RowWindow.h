#pragma once

#include <cstdint>

namespace stilbrook {

/// Which rows of an item are loaded: every row, or a part of `LoadRows` rows
/// after skipping the first `SkipRows`.
struct TRowWindow {
    bool Part = false;
    std::int64_t SkipRows = 0;
    std::int64_t LoadRows = 0;
};

}  // namespace stilbrook
