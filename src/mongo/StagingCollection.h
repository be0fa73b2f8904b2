#pragma once

#include <string>

namespace stilbrook {

class TMongoClient;

/// Where a "Replace" load writes before the collection it replaces is
/// touched: "stilbrook.staging.<collection>" in the same database. Readers of
/// the collection keep seeing its old documents until the load has verified;
/// then the staging collection, made with the old one's options (validation
/// rules, collation, ...), takes its indexes and is renamed over it in one
/// step. A load that fails or stops drops it, and the old collection stays
/// exactly as it was.
///
/// The name is the same for every run of a target, so a staging collection
/// left by a run that was killed is found and dropped by the next one.
class TStagingCollection {
public:
    /// The staging collection of `target`, not made yet.
    TStagingCollection(std::string database, std::string target);

    /// The staging collection's name for a target collection: under the
    /// "stilbrook." prefix, which holds only what this program keeps in a
    /// target database; a hash stands in for a name MongoDB would find too
    /// long.
    static std::string NameFor(const std::string& database, const std::string& target);
    /// Whether renaming cannot replace the target: a view, a time-series or
    /// a sharded collection. Says why in `reason`.
    static bool CannotSwap(TMongoClient& client, const std::string& target, std::string& reason);

    /// Whether a run left the staging collection of `target` (to go on with).
    static bool Exists(TMongoClient& client, const std::string& database, const std::string& target);
    /// Drops what an earlier run left under the name, then makes the
    /// collection with the target's options (validator, collation, capped
    /// size, ...).
    void Create(TMongoClient& client);
    /// Gives the staging collection the target's indexes, then renames it
    /// over the target; raises when MongoDB refuses either (a unique index
    /// the new documents break), leaving the target as it was.
    void SwapIn(TMongoClient& client);
    /// Drops the staging collection; a failure is logged, not raised: the
    /// next run of the target drops it.
    void Drop(TMongoClient& client) noexcept;

    const std::string& Name() const { return name_; }
    const std::string& Target() const { return target_; }
    const std::string& Database() const { return database_; }
    /// An item into the target failed or stopped: the run must not swap in.
    bool Broken = false;

private:
    /// Copies the target's secondary indexes; answers how many, -1 when
    /// there is no target yet.
    int CopyIndexes(TMongoClient& client);

    std::string database_;
    std::string target_;
    std::string name_;
};

}  // namespace stilbrook
