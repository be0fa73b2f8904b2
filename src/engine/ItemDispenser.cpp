#include "engine/ItemDispenser.h"

namespace stilbrook {

TItemDispenser::TItemDispenser(const std::vector<std::string>& targets, int workers)
    : current_(static_cast<std::size_t>(workers > 0 ? workers : 1)) {
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        std::size_t group = 0;
        while (group < seen.size() && seen[group] != targets[i]) ++group;
        if (group == seen.size()) {
            seen.push_back(targets[i]);
            groups_.emplace_back();
        }
        groups_[group].push_back(static_cast<int>(i));
    }
}

int TItemDispenser::Next(int worker) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<int>& mine = current_.at(static_cast<std::size_t>(worker));
    if (mine.empty() && !groups_.empty()) {
        mine = std::move(groups_.front());
        groups_.pop_front();
        ++taken_;
    }
    if (mine.empty()) return -1;
    int item = mine.front();
    mine.pop_front();
    return item;
}

}  // namespace stilbrook
