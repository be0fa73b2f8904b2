#pragma once

#include <cstdint>

#include "engine/FilterDataReader.h"

namespace stilbrook {

/// Presents a window of the inner reader's rows: from `StartRow` (1-based
/// inner row, skip count + 1) at most `RowLimit` rows. `GotoIndex(1)` skips
/// to the window's first row; `HasNext` ends at the window's last row, so the
/// window holds also when the inner reader cannot tell its total.
class TPartRowDataReader : public TFilterDataReader {
public:
    TPartRowDataReader(TDataReader& inner, std::int64_t startRow, std::int64_t rowLimit)
        : TFilterDataReader(inner), startRow_(startRow), rowLimit_(rowLimit) {}

    std::int64_t StartRow() const { return startRow_; }
    std::int64_t RowLimit() const { return rowLimit_; }

    /// min(inner total - skipped rows, limit), and 0 when that is negative;
    /// -1 while the inner total is unknown.
    std::int64_t GetTotalRows() const override;
    void GotoIndex(std::int64_t index) override { Inner().GotoIndex(index + startRow_ - 1); }
    /// On a row of the window: past the skipped rows and within the limit.
    bool HasNext() override;
    std::int64_t GetRecordIndex() const override {
        return Inner().GetRecordIndex() - startRow_ + 1;
    }
    /// Source rows passed over before the window: as many as were skipped,
    /// or all the source had when it ended first.
    std::int64_t SkippedRows() const;

private:
    std::int64_t startRow_;
    std::int64_t rowLimit_;
};

}  // namespace stilbrook
