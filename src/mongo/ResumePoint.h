#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace stilbrook {

/// Where a load that stopped goes on (`resume=1`): the key of the last row
/// its target took, as its checkpoint kept it. The documents written after
/// that row are removed before the rows after it come, so that none is
/// stored twice.
struct TResumePoint {
    /// The key columns (their indexes among the item's columns) and the
    /// checkpoint row's texts of them.
    std::vector<std::pair<int, std::string>> Key;
    /// A "Replace" that was loading its staging collection: the load goes on
    /// in it. Otherwise a "Replace" goes on in the collection it emptied.
    bool Staged = false;
    /// For an "Append": the second the stopped run began. Only documents
    /// with an ObjectId made from then on can be its own; what the
    /// collection held before is never touched.
    std::int64_t StartedSeconds = 0;
};

}  // namespace stilbrook
