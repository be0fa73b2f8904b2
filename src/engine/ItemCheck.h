#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace stilbrook {

struct TItemCounts;

/// What comparing an item's target with its source found.
struct TContentOutcome {
    /// False: the item could not be compared (`Line` says why); it does not
    /// fail for that.
    bool Compared = false;
    /// The documents were paired by their key; false: the two sides were
    /// compared as a whole, and none is named.
    bool ByKey = false;
    bool Same = false;
    std::int64_t SourceRows = 0;
    std::int64_t Documents = 0;
    std::int64_t Equal = 0;
    std::int64_t Missing = 0;
    std::int64_t Extra = 0;
    std::int64_t Different = 0;
    /// The verdict: "Content verified: ...", "CONTENT DIFFERS: ..." or
    /// "Content not compared: ...".
    std::string Line;
};

/// What proves an item's target after its rows have verified and its
/// completion has run, before the target is settled: a target that differs
/// fails the item, and a staged load is then not put in place.
class TItemCheck {
public:
    virtual ~TItemCheck() = default;

    /// Says what it found through `report` (the verdict, then the keys it
    /// names); raises when it cannot be done, and the item fails.
    virtual TContentOutcome Check(const TItemCounts& counts,
                                  const std::function<void(const std::string&)>& report) = 0;
};

}  // namespace stilbrook
