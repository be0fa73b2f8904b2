#pragma once

namespace stilbrook {

/// The columns of the item map grid, by position.
struct TItemMapColumns {
    static constexpr int kInclude = 0;
    static constexpr int kSourceItem = 1;
    static constexpr int kDestItem = 2;
    static constexpr int kFields = 3;
    static constexpr int kResult = 4;
    static constexpr int kRows = 5;
};

}  // namespace stilbrook
