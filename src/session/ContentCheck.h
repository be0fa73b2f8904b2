#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ItemCheck.h"
#include "mongo/ContentComparer.h"

namespace stilbrook {

class TMergeOptions;
class TMongoCollectionDestOptions;
class TSessionServices;
class TSourceOptions;
struct TConvertPlan;

/// Proves that an item's collection holds what its source holds: once the
/// item has loaded, every row of the source is read again (ordered by the
/// key: the merge's key, `KeyFields`, or the table's primary key), typed by
/// the item's own writer as its load typed it, and compared with the
/// collection's documents read in the same order (TContentComparer). A
/// source without a key is compared as a whole.
///
/// The whole source is compared, whatever rows this run read: an
/// incremental merge must leave the same collection a full load would. An
/// item that appended to documents already there, that read part of its
/// rows, or that shares its collection with other tables is not compared,
/// and says why.
class TContentCheck : public TItemCheck {
public:
    /// Before the item: decides whether and how it will be compared. For an
    /// append, counts the collection before any row reaches it.
    void Configure(TSourceOptions& source, TMongoCollectionDestOptions& dest, const TMergeOptions& options,
                   const TConvertPlan& plan);
    /// After `Configure`: the item is not compared, for `reason`.
    void Skip(const std::string& reason) { notCompared_ = reason; }
    TContentOutcome Check(const TItemCounts& counts, const std::function<void(const std::string&)>& report) override;

private:
    /// The source's key columns, when the source takes all of them; none
    /// compares the item as a whole.
    std::vector<std::string> KeyColumns(TSourceOptions& source, const TMergeOptions& options) const;
    /// The statement that reads the source again, in key order.
    std::string SourceSql(TSourceOptions& source) const;
    /// The fields of the key in the collection, as the writer stores them.
    std::vector<std::string> KeyPaths() const;
    /// The source's rows from their start, typed; counts into `untyped` the
    /// rows the writer cannot type.
    TContentComparer::TNext OpenSource(std::int64_t& untyped);
    /// The collection's documents in the order of `paths` (none: any order).
    TContentComparer::TNext OpenTarget(const std::vector<std::string>& paths);
    TContentComparer::TResult Compare(std::int64_t& untyped);
    TContentOutcome Verdict(const TContentComparer::TResult& compared, std::int64_t untyped,
                            const TItemCounts& counts, const std::function<void(const std::string&)>& report) const;

    const TSessionServices* services_ = nullptr;
    TMongoCollectionDestOptions* dest_ = nullptr;
    /// Why the item is not compared; empty when it is.
    std::string notCompared_;
    std::vector<std::string> keyColumns_;
    /// The column of the source's rows each field of the writer reads.
    std::vector<std::string> columns_;
    std::string sql_;
    /// Why the first row the writer could not type was refused.
    std::string untypedReason_;
};

}  // namespace stilbrook
