#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "engine/ItemCounts.h"
#include "engine/IterativeConverter.h"

namespace stilbrook {

class TBadFileCreator;
class TConvertItem;
class TDataReader;
class TDataWriter;

/// The row loop over the prepared reader and writer of a session's item:
/// each row's values go column by column from the reader to the writer; rows
/// the writer refuses are counted, reported and written to the rejected-rows
/// file. A source that cannot be read, a target that cannot be reached or a
/// rejected-rows file that cannot be written fails the item: those rows
/// would otherwise be lost.
class TGridDataConverter : public TIterativeConverter {
public:
    /// The session's item (not owned).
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
    void RecordRowError(const std::string& text, const std::exception& error);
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
    /// Source rows a part load passed over.
    std::int64_t skipped_ = 0;
};

}  // namespace stilbrook
