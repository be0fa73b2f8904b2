#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ItemCompletion.h"
#include "session/IncrementalMark.h"

namespace stilbrook {

class TMergeOptions;
class TMongoCollectionDestOptions;
class TSessionServices;
class TSourceOptions;

/// One item of a nightly job as the run sets it up before the item and
/// finishes it after: the key of a "Merge" load, the rows an incremental
/// read takes (above the last run's mark, up to a bound fixed when the item
/// starts) and, once the item has verified, the new mark recorded in the
/// target.
class TMergeItem : public TItemCompletion {
public:
    /// Sets the source's row filter and the target's key for the item;
    /// raises, before any row is read, for a load that cannot be done (a
    /// merge without a key, an incremental column of the wrong kind). With
    /// `readEverything` every row is read and the mark recorded all the same.
    /// `range` names the range of the rows this process loads ("range 2 of
    /// 4"), empty when it loads them all: each range keeps a mark of its own,
    /// and deletes cannot be carried over from one range.
    void Configure(TSourceOptions& source, TMongoCollectionDestOptions& dest, const TMergeOptions& options,
                   const TSessionServices& services, bool readEverything, const std::string& range = {});
    /// The condition that a row embedded in a document changed between two
    /// rowversions (the lower one empty: from the first), so that an
    /// incremental merge reads its root row again; none for a collection
    /// that embeds no table. For the next `Configure`.
    using TEmbeddedChanges = std::function<std::string(const std::string& lower, const std::string& upper)>;
    void SetEmbeddedChanges(TEmbeddedChanges changes) { embeddedChanges_ = std::move(changes); }
    /// The name under which the marks of `source` read into `dest` are kept
    /// in the target: "<mongo db>.<collection> <- <source identity>", and
    /// " (<range>)" for a range of its rows.
    static std::string StateItem(const TSourceOptions& source, const TMongoCollectionDestOptions& dest,
                                 const TSessionServices& services, const std::string& range = {});
    /// Whether the item has work once it has verified.
    bool HasWork() const { return newMark_.has_value() || syncDeletes_; }
    /// Carries the source's deletes over.
    void Complete(TItemCounts& counts, const std::function<void(const std::string&)>& report) override;
    /// Records the new mark, unless rows were rejected: the next run then
    /// reads them again.
    void Record(const TItemCounts& counts, const std::function<void(const std::string&)>& report) override;

private:
    void ConfigureKey(TSourceOptions& source, TMongoCollectionDestOptions& dest, const TMergeOptions& options);
    void ConfigureIncremental(TSourceOptions& source, const TMergeOptions& options, bool readEverything);
    /// The bound of this run's read: MIN_ACTIVE_ROWVERSION() for a
    /// rowversion, else the column's greatest value now; none for no rows.
    std::optional<TIncrementalMark> ReadBound(TSourceOptions& source, TIncrementalMark::TKind kind,
                                              const std::string& column);

    void SyncDeletes(TItemCounts& counts, const std::function<void(const std::string&)>& report);

    const TSessionServices* services_ = nullptr;
    TMongoCollectionDestOptions* dest_ = nullptr;
    bool syncDeletes_ = false;
    int maxDeletePercent_ = 0;
    /// Selects the key columns of every row of the source.
    std::string keySql_;
    TEmbeddedChanges embeddedChanges_;
    std::string item_;
    std::string source_;
    std::string column_;
    std::optional<TIncrementalMark> newMark_;
};

}  // namespace stilbrook
