#pragma once

#include <cstdint>

#include "engine/FilterDataReader.h"

namespace stilbrook {

/// Presents a window of the inner reader's rows: from `StartRow` (1-based
/// inner row, skip count + 1) at most `RowLimit` rows. The row loop ends the
/// window by comparing the record index with the total; `HasNext` forwards.
class TPartRowDataReader : public TFilterDataReader {
public:
    TPartRowDataReader(TDataReader& inner, std::int64_t startRow, std::int64_t rowLimit)
        : TFilterDataReader(inner), startRow_(startRow), rowLimit_(rowLimit) {}

    std::int64_t StartRow() const { return startRow_; }
    std::int64_t RowLimit() const { return rowLimit_; }

    /// min(inner total - skipped rows, limit), and 0 when that is negative.
    std::int64_t GetTotalRows() const override;
    void GotoIndex(std::int64_t index) override { Inner().GotoIndex(index + startRow_ - 1); }
    std::int64_t GetRecordIndex() const override {
        return Inner().GetRecordIndex() - startRow_ + 1;
    }

private:
    std::int64_t startRow_;
    std::int64_t rowLimit_;
};

}  // namespace stilbrook
