#pragma once

#include <cstdint>
#include <memory>

#include "engine/ConvertPlan.h"

namespace stilbrook {

class TBadFileCreator;
class TDataReader;
class TDataWriter;
class TPartRowDataReader;

/// The item of a run being converted: the plan the run configured for it
/// and, once prepared, its reader (possibly windowed), its writer and its
/// rejected-rows file. One object per run, reused for every item; it owns
/// only the row window and the rejected-rows file.
class TConvertItem {
public:
    TConvertItem();
    ~TConvertItem();

    /// Filled by the run before each item.
    TConvertPlan Plan;
    TDataReader* DataReader = nullptr;
    TDataWriter* DataWriter = nullptr;

    TBadFileCreator& BadFileCreator() const { return *badFileCreator_; }

    /// Before the first item of a run: no item has prepared or started the
    /// writer yet.
    void BeginRun();
    /// Prepares source and destination, takes their reader and writer and
    /// applies the rows selection; every step is traced at debug level.
    void Prepare();
    /// After the reader opened: the rejected-rows file takes its columns, the
    /// writer must have a field for every column, and a part load must not
    /// skip every row the source announced.
    void DoAfterDataReaderOpen();
    /// After the reader moved to the first row of the item: a part load over
    /// a source that could not be counted must have found rows past its skip.
    void CheckSkipReachedRows() const;
    /// Rows the part load passed over (0 without one).
    std::int64_t SkippedRows() const;

    /// True while the writer has to run `BeforeWork` for this item: always,
    /// except in an N-to-1 run once an earlier item started it.
    bool WriterStartDue() const;
    void WriterStarted() { writerStarted_ = true; }

private:
    void PrepareWriter();
    void PrepareNTo1FollowingWriter();
    /// Tells the writer, once a run, that a run begins.
    void BeginWriterRun();
    void ApplyRowsSelection();
    void CheckSkip(std::int64_t total) const;

    std::unique_ptr<TPartRowDataReader> rowWindow_;
    /// An item of this run has handed the writer its collection.
    bool writerPrepared_ = false;
    /// An item of this run has run the writer's `BeforeWork`.
    bool writerStarted_ = false;
    /// The writer has heard that this run began.
    bool runBegun_ = false;
    std::unique_ptr<TBadFileCreator> badFileCreator_;
};

}  // namespace stilbrook
