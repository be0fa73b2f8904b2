#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ColumnKind.h"
#include "platform/Object.h"

namespace stilbrook {

/// The target end of a conversion: receives each row as text values by
/// column index and stores it, a NULL by `SetNull` and every other value,
/// the empty text included, by `SetValue`. The writer alone decides the
/// target type of each value from its text.
class TDataWriter : public TObject {
public:
    /// Target field names by column index.
    virtual std::vector<std::string> FieldNames() const = 0;
    /// Once when a run begins, before the first item's `BeforeWork`: a
    /// "Replace" load empties each target once a run, whatever number of
    /// items write into it.
    virtual void BeginRun() {}
    /// Once before the first row of an item (or of a whole N-to-1 run).
    virtual void BeforeWork() {}
    /// Once after the last row.
    virtual void AfterWork() {}
    /// An item into the current target failed, stopped or did not verify: a
    /// load that replaces the target must not put its rows in place.
    virtual void FailTarget() {}
    /// After the last item into the current target (each item, or the last
    /// of an N-to-1 run): a load that replaces the target puts its rows in
    /// place now unless an item failed, else leaves the target as it was.
    /// Raises when the target refuses the swap; the target is as it was.
    virtual void SettleTarget() {}
    /// Once when a run ends however it ends: whatever load is not settled
    /// leaves its target as it was.
    virtual void EndRun() {}
    virtual void BeginRecord() {}
    /// One column value of the current row; the view is valid only during the call.
    virtual void SetValue(int index, std::string_view value) {}
    /// Stores the row assembled since `BeginRecord`. A row the target refuses
    /// raises; a target that cannot be reached raises `EConnectionLost`.
    virtual void Write() {}
    virtual bool IsBatch() const { return false; }
    virtual std::string GetBatchBadRows() const { return {}; }
    virtual std::string GetBatchErrorText() const { return {}; }
    virtual std::int64_t GetBatchErrorCount() const { return 0; }
    virtual void FlushBatch() {}
    virtual std::string GetDescription() const { return {}; }
    /// Rows the target has acknowledged since the writer was created (not
    /// merely sent): the row loop checks every item against it.
    virtual std::int64_t GetWrittenCount() const { return 0; }
    /// Rows of the current item sent when the target went out of reach for
    /// good, whose fate is not known: the target may hold some of them.
    virtual std::int64_t GetUnacknowledgedCount() const { return 0; }
    /// Rows acknowledged since the writer emptied its target in this run (a
    /// "Replace" load); -1 when it did not empty it, so that what the target
    /// holds is not known from the writer alone.
    virtual std::int64_t GetWrittenSinceEmptied() const { return -1; }
    /// The rows the target holds now, as the target counts them; raises when
    /// it cannot answer.
    virtual std::int64_t CountTarget() { return -1; }
    /// What the rows a merging writer stored came to, since it was created.
    struct TUpsertCounts {
        std::int64_t Inserted = 0;
        std::int64_t Updated = 0;
        std::int64_t Unchanged = 0;
    };
    /// Whether the writer replaces documents by their key instead of adding
    /// them ("Merge"), once the item's `BeforeWork` has run.
    virtual bool Upserts() const { return false; }
    virtual TUpsertCounts GetUpsertCounts() const { return {}; }
    /// The source kind of each column of the item, by column index (empty or
    /// short: the rest are `Unknown`); set after the reader opened.
    virtual void SetColumnKinds(const std::vector<TColumnKind>& kinds) {}
    /// The current row's column `index` is NULL. A writer that stores no
    /// NULL of its own takes it as the empty text.
    virtual void SetNull(int index) { SetValue(index, {}); }

    /// A row of a batch that the target refused: its number (see
    /// `GetBatchQueuedCount`) and the reason.
    struct TRefusedRow {
        std::int64_t Number = 0;
        std::string Message;
    };
    /// Whether this batch writer names each row the target refuses, so that
    /// the row loop can account for it as for a row written on its own. Such
    /// a writer sends its rows in order and stops a send at the first refused
    /// row; a refusal does not raise, it is listed by `TakeRefusedRows`.
    virtual bool NamesRefusedRows() const { return false; }
    /// Rows taken into batches in the writer's life; the next row written
    /// gets this number. A row `Write` raised for was not taken.
    virtual std::int64_t GetBatchQueuedCount() const { return 0; }
    /// The number of the oldest row not settled yet (not sent, or sent and
    /// its answer not had); `GetBatchQueuedCount` when every row taken is
    /// stored or refused. `FlushBatch` settles at least one row when any waits.
    virtual std::int64_t GetBatchFirstPending() const { return GetBatchQueuedCount(); }
    /// The rows refused since the last call, oldest first.
    virtual std::vector<TRefusedRow> TakeRefusedRows() { return {}; }
    /// Settles the rows sent, drops the rest and answers how many it dropped.
    virtual std::int64_t DiscardBatch() { return 0; }

    std::string GetInfoText() const;
};

}  // namespace stilbrook
