#pragma once

#include <string>
#include <vector>

namespace stilbrook {

/// What follows an item's rows as the loop converts them: a load that keeps
/// checkpoints notes how far its target has taken them, so that a run that
/// stops can be continued from there.
class TItemProgress {
public:
    virtual ~TItemProgress() = default;

    /// After each row the loop converted, while the reader is still on it.
    /// Never raises: a note that cannot be kept is only logged.
    virtual void AfterRow() = 0;
    /// The item ended with every row taken and its target settled.
    virtual void Finished() = 0;
    /// The item goes on from where a run that stopped left it: its
    /// rejected-rows file goes on too, after that run's rows.
    virtual bool ContinuesEarlierRun() const { return false; }
    /// For an item that goes on: whether a row of the stopped run's
    /// rejected-rows file (its values, every column's text) is one that run
    /// had the target take, rather than one read again now.
    virtual bool TakenBefore(const std::vector<std::string>& values) const { return true; }
};

}  // namespace stilbrook
