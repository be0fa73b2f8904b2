#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "engine/BatchRows.h"
#include "engine/DataWriter.h"
#include "engine/ItemCounts.h"
#include "engine/IterativeConverter.h"

namespace stilbrook {

class TBadFileCreator;
class TConvertItem;
class TDataReader;

/// The row loop over the prepared reader and writer of a run's item:
/// each row's values go column by column from the reader to the writer; rows
/// the writer refuses are counted, reported and written to the rejected-rows
/// file. A source that cannot be read, a target that cannot be reached or a
/// rejected-rows file that cannot be written fails the item: those rows
/// would otherwise be lost.
///
/// A batch writer that names the rows it refuses gets each row as it comes;
/// the loop keeps the rows the writer has not settled (TBatchRows) and
/// reports every row's outcome in the rows' order, so a run in batches
/// reports the very rows, counts and messages a run row by row would. With
/// an error allowance the batch is settled before it holds more rows than
/// could still fail without stopping the run, so the run stops after the
/// same row.
class TGridDataConverter : public TIterativeConverter {
public:
    /// The run's item (not owned).
    void SetConvertItem(TConvertItem* item) { item_ = item; }
    /// Before the first item of a run.
    void BeginRun();
    /// What became of the rows of the item that ran last (also when it
    /// failed on the way).
    TItemCounts Counts() const;

protected:
    void Init() override;
    void StartConvert() override;
    void AfterLoop() override;
    void EndConvert() override;
    void Finalize() override;
    /// An empty source is skipped when empty results are not to be created.
    bool SkipItem() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    bool IsTotalUnknown() override;
    void CalcTotalRows() override;
    std::int64_t GetRecordIndex() override;

private:
    [[noreturn]] void ReadError(const std::exception& error);
    void SetValueError(int column, std::string_view value, const std::exception& error);
    void WriteError(const std::exception& error);
    /// "Write Data Error, at: ..." with each of `values`.
    static std::string WriteErrorText(std::string_view position, const std::vector<std::string_view>& values);
    void TraceWriteError(std::string_view position, std::string_view message);
    void RecordRowError(const std::string& text, std::string_view message);
    void WriteToBatch();
    /// Whether the rows not settled could push the errors past the allowance.
    bool MustSettle();
    bool LimitReached();
    /// Reports the rows the writer has settled, oldest first; with `all` it
    /// sends what waits until every row is settled (or the allowance is spent).
    void SettleBatch(bool all);
    void ReportSettledRows();
    void ReportFailedRow();
    void ReportRefusedRow(const std::string& message);
    void AfterNamedBatch();
    void RecordError(const std::string& message);
    void Position();
    /// The writer learns what each column holds (unless typing by the text
    /// alone was chosen).
    void HandOverColumnKinds();
    void StartWriter();
    bool RunsWriterEnd() const;

    TConvertItem* item_ = nullptr;
    int columnCount_ = 0;
    TDataReader* reader_ = nullptr;
    TDataWriter* writer_ = nullptr;
    TBadFileCreator* badFile_ = nullptr;
    /// The writer's acknowledged rows when the item started.
    std::int64_t writtenBefore_ = 0;
    TDataWriter::TUpsertCounts upsertsBefore_;
    /// Source rows a part load passed over.
    std::int64_t skipped_ = 0;
    /// The writer names refused rows of its batches (see the class comment).
    bool namedBatch_ = false;
    TBatchRows batchRows_;
    /// Refused rows the writer listed and the loop has not reported yet.
    std::vector<TDataWriter::TRefusedRow> refusals_;
};

}  // namespace stilbrook
