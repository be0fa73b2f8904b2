#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace stilbrook {

/// Hands the items of a run out to the workers that load them side by side.
/// Items into the same target form one group, which one worker takes whole
/// and runs in order: a collection is emptied once by the run and filled by
/// one writer, as when one worker runs everything.
class TItemDispenser {
public:
    /// `targets[i]`: what item i fills, compared as given.
    TItemDispenser(const std::vector<std::string>& targets, int workers);

    /// The next item for `worker` (from 0): the next of the group it took,
    /// else the first of the next group; -1 when none is left.
    int Next(int worker);
    /// How many groups of items there are.
    std::size_t Groups() const { return groups_.size() + taken_; }

private:
    std::mutex mutex_;
    std::deque<std::deque<int>> groups_;
    std::vector<std::deque<int>> current_;
    std::size_t taken_ = 0;
};

}  // namespace stilbrook
