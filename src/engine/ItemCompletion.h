#pragma once

#include <functional>
#include <string>

namespace stilbrook {

struct TItemCounts;

/// What an item does once its rows have verified and before its target is
/// settled: a merge carries the source's deletes over (`Complete`) and,
/// once the target has also passed its check (TItemCheck), records how far
/// it read (`Record`), so that the next run starts there. Nothing of it
/// happens for an item that failed, was stopped or did not verify.
class TItemCompletion {
public:
    virtual ~TItemCompletion() = default;

    /// Adds what it did to `counts` and says it through `report`; raises when
    /// it cannot be done, and the item fails.
    virtual void Complete(TItemCounts& counts, const std::function<void(const std::string&)>& report) = 0;
    /// After the target's check: keeps what the next run needs; raises when
    /// it cannot, and the item fails.
    virtual void Record(const TItemCounts& counts, const std::function<void(const std::string&)>& report) = 0;
};

}  // namespace stilbrook
