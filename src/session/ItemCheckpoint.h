#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/ItemProgress.h"

namespace stilbrook {

class TDataReader;
class TMergeOptions;
class TMongoCollectionDestOptions;
class TSessionServices;
class TSourceOptions;

/// The checkpoints of a merge that reads every row of its source: the rows
/// are read in the order of the key, and every few batches the key of the
/// last row the target has taken (stored, or refused and in the
/// rejected-rows file) is kept in the target's "stilbrook.state" collection.
/// A run with `resume` reads only the rows after it, so that a run killed in
/// the middle of a large table goes on where it was instead of starting
/// over; a merge stores each row once, however often it is read. A run that
/// finishes the item deletes its checkpoint.
class TItemCheckpoint : public TItemProgress {
public:
    /// Before the item: whether it keeps checkpoints (a merge by key without
    /// an incremental column), its order, and with `resume` the rows it
    /// reads. `range` names the range of the rows the item loads, empty for
    /// all of them: each range keeps a checkpoint of its own.
    void Configure(TSourceOptions& source, TMongoCollectionDestOptions& dest, const TMergeOptions& options,
                   const std::string& range, bool resume);
    bool Active() const { return active_; }
    void AfterRow() override;
    void Finished() override;

private:
    /// A row whose key is kept once the target has taken it.
    struct TMark {
        std::int64_t Number = 0;
        std::int64_t Rows = 0;
        std::vector<std::string> Key;
    };

    std::string StateId() const { return "checkpoint of " + item_; }
    /// The keyset condition of the rows after `key`.
    std::string After(const std::vector<std::string>& key) const;
    std::string KeyText(const std::vector<std::string>& key) const;
    /// The checkpoint a run of the item left, into `taken_` and `before_`.
    void ReadStored();
    void Keep(const TMark& mark);
    std::vector<std::string> CurrentKey();

    bool active_ = false;
    const TSessionServices* services_ = nullptr;
    TMongoCollectionDestOptions* dest_ = nullptr;
    TSourceOptions* source_ = nullptr;
    TDataReader* reader_ = nullptr;
    std::string item_;
    std::vector<std::string> keyColumns_;
    std::vector<std::string> keyTypes_;
    /// Where each key column is among the item's columns.
    std::vector<int> keyIndexes_;
    /// Rows the run that stopped had the target take before this run.
    std::int64_t before_ = 0;
    std::int64_t rows_ = 0;
    std::deque<TMark> marks_;
    TMark taken_;
    bool newTaken_ = false;
    std::chrono::steady_clock::time_point keptAt_;
    std::int64_t keptRows_ = 0;
};

}  // namespace stilbrook
