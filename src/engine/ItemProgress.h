#pragma once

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
};

}  // namespace stilbrook
