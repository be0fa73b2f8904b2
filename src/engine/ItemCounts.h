#pragma once

#include <cstdint>
#include <string>

namespace stilbrook {

/// What became of the rows of one item, each counted where it happened: the
/// rows the loop took from the source, the documents the target
/// acknowledged, the rows saved to the rejected-rows file and the rows a
/// part load passed over. No row is lost when read = written + rejected +
/// skipped.
struct TItemCounts {
    std::int64_t Read = 0;
    std::int64_t Written = 0;
    std::int64_t Rejected = 0;
    std::int64_t Skipped = 0;
    /// Of the rows not accounted for, those sent to a target that went away
    /// before it said whether it stored them.
    std::int64_t Unacknowledged = 0;
    /// A merge: how the documents written split, and the documents deleted
    /// because their key left the source (-1: deletes are not carried over).
    bool Merged = false;
    std::int64_t Inserted = 0;
    std::int64_t Updated = 0;
    std::int64_t Unchanged = 0;
    std::int64_t Deleted = -1;

    /// Rows read that are neither written, rejected nor skipped (negative
    /// when more was stored than read).
    std::int64_t Unaccounted() const { return Read - Written - Rejected - Skipped; }
    bool Balanced() const { return Unaccounted() == 0; }
    /// "R rows read, W written, B rejected" (+ ", S skipped" for a part load);
    /// a merge's written rows are split "(I inserted, U updated, N
    /// unchanged)", and its deletes follow (", D deleted").
    std::string Text() const;
    /// The line that proves a finished item: "Verified: ..." when it
    /// balances, else "NOT VERIFIED: ..." with what does not add up.
    std::string VerificationLine() const;
    /// The counts of an item that failed on the way: how far it got.
    std::string FailureLine() const;
};

}  // namespace stilbrook
