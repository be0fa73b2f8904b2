#pragma once

#include <functional>
#include <string>
#include <vector>

namespace stilbrook {

class TMongoClient;

/// The bounds by which the processes of one job split an item's rows into
/// ranges, kept in the target's "stilbrook.state" collection: the first
/// process to get there draws them and records them, and every other process
/// of the job reads the same ones, so that no row falls between two
/// processes' ranges however the source changes meanwhile.
class TSharedRanges {
public:
    explicit TSharedRanges(TMongoClient& client) : client_(client) {}

    /// The bounds of `item` into `count` ranges of `column` for `job`: those
    /// recorded, or `draw()`'s, recorded now. Raises when the recorded ones
    /// are of another column, or the server refuses.
    std::vector<std::string> Bounds(const std::string& item, const std::string& job, int count,
                                    const std::string& column, const std::function<std::vector<std::string>()>& draw);

private:
    /// The recorded bounds into `bounds`; false when none are.
    bool Read(const std::string& id, const std::string& column, std::vector<std::string>& bounds);

    TMongoClient& client_;
};

}  // namespace stilbrook
