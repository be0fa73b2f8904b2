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

/// The checkpoints of a load of every row of a table: the rows are read in
/// the order of the key, and every few batches the key of the last row the
/// target has taken (stored, or refused and in the rejected-rows file) is
/// kept in the target's "stilbrook.state" collection. A run with `resume`
/// reads only the rows after it, so that a run killed in the middle of a
/// large table goes on where it was instead of starting over. A merge stores
/// each row once, however often it is read; an "Append" or "Replace" first
/// removes what the stopped run wrote after the checkpoint (TResumePoint),
/// and a staged "Replace" goes on in the staging collection it left. A run
/// that finishes the item deletes its checkpoint.
class TItemCheckpoint : public TItemProgress {
public:
    /// Before the item: whether it keeps checkpoints (a table with a key,
    /// read whole, without an incremental column), its order, and with
    /// `resume` the rows it reads. `range` names the range of the rows the
    /// item loads, empty for all of them: each range keeps a checkpoint of
    /// its own.
    void Configure(TSourceOptions& source, TMongoCollectionDestOptions& dest, const TMergeOptions& options,
                   const std::string& range, bool resume, bool partLoad);
    bool Active() const { return active_; }
    void AfterRow() override;
    void Finished() override;
    bool ContinuesEarlierRun() const override { return resumed_; }
    /// By an integer key, as SQL Server orders it; with any other key every
    /// row is kept, and a row rejected after the checkpoint is listed again.
    bool TakenBefore(const std::vector<std::string>& values) const override;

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
    /// Tells the writer of an "Append" or "Replace" where it goes on; false
    /// when the load cannot and starts over.
    bool ResumeWriter(TMongoCollectionDestOptions& dest);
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
    /// "merge", "append" or "replace", as the checkpoint keeps it.
    std::string load_;
    /// When this run began, and what the stored checkpoint says of its run.
    std::int64_t startedSeconds_ = 0;
    std::int64_t storedStarted_ = 0;
    bool storedStaged_ = false;
    /// This run goes on from a checkpoint.
    bool resumed_ = false;
    /// Every key column is an integer.
    bool integerKey_ = false;
    std::int64_t rows_ = 0;
    std::deque<TMark> marks_;
    TMark taken_;
    bool newTaken_ = false;
    std::chrono::steady_clock::time_point keptAt_;
    std::int64_t keptRows_ = 0;
};

}  // namespace stilbrook
