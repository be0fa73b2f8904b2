#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "engine/IterativeConverter.h"

namespace stilbrook {

class TBadFileCreator;
class TConvertItem;
class TDataReader;
class TDataWriter;

/// The row loop over the prepared reader and writer of a session's item:
/// each row's values go column by column from the reader to the writer; rows
/// that fail are counted, reported and written to the rejected-rows file.
class TGridDataConverter : public TIterativeConverter {
public:
    /// The session's item (not owned).
    void SetConvertItem(TConvertItem* item) { item_ = item; }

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
    void ReadError(const std::exception& error);
    void SetValueError(int column, std::string_view value, const std::exception& error);
    void WriteError(const std::exception& error);
    void RecordRowError(const std::string& text, const std::exception& error);
    void RecordError(const std::string& message);
    bool RunsWriterStart() const;
    bool RunsWriterEnd() const;

    TConvertItem* item_ = nullptr;
    int columnCount_ = 0;
    TDataReader* reader_ = nullptr;
    TDataWriter* writer_ = nullptr;
    TBadFileCreator* badFile_ = nullptr;
    /// Set when the reader could not move past a row: the loop cannot go on.
    bool readerStuck_ = false;
};

}  // namespace stilbrook
