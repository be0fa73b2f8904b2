#pragma once

#include <cstdint>

#include "engine/RowWindow.h"

namespace stilbrook {

class TItemAccount;
class TItemCheck;
class TItemCompletion;
class TItemProgress;
class TItemSource;
class TItemTarget;

/// What the engine runs for one item of a conversion: where its rows come
/// from and go to, and the plain settings that apply to it. The run fills it
/// as it configures each item (`TConvertRun::ConfigItem`); the engine knows
/// nothing else of how the conversion was set up.
struct TConvertPlan {
    static constexpr std::int64_t kDefaultErrorsToAllow = 50;

    /// Neither is owned; both are prepared by the engine when the item runs.
    TItemSource* Source = nullptr;
    TItemTarget* Target = nullptr;
    /// What the item does once it has verified; none when null (not owned).
    TItemCompletion* Completion = nullptr;
    /// What proves the item's target after its completion; none when null
    /// (not owned).
    TItemCheck* Check = nullptr;
    /// What follows the item's rows (its checkpoints); none when null (not
    /// owned).
    TItemProgress* Progress = nullptr;
    /// What accounts for the rows the item reads beside its source's (the
    /// tables embedded in its documents); none when null (not owned).
    TItemAccount* Account = nullptr;
    TRowWindow Rows;
    /// Failed rows the item tolerates before it stops; 0 tolerates any number.
    std::int64_t ErrorsToAllow = kDefaultErrorsToAllow;
    /// Every item of the run fills one target (an N-to-1 run): the first
    /// item to get there hands the writer its target, the writer starts
    /// once, and the target is settled after the last item.
    bool OneTargetRun = false;
    /// In a one-target run: this is the run's first item, or its last.
    bool FirstItem = false;
    bool LastItem = false;
    /// The item's rows are typed and shown, and nothing is written.
    bool Preview = false;
};

}  // namespace stilbrook
