#pragma once

#include <cstdint>
#include <string>

#include "wizard/DataConvertView.h"

namespace stilbrook {

class TConvertRowsSelectUIPackage;

/// "All" or "Part" of the rows; the row and skip counts show only for a part.
class TConvertRowsSelectView : public TDataConvertView {
public:
    /// Starts on "All" with the counts hidden.
    explicit TConvertRowsSelectView(TConvertRowsSelectUIPackage& package);

    std::string RowsTypeText() const;
    /// Selects the type when listed, and shows the counts for "Part".
    void SelectRowsType(const std::string& type);
    std::int64_t RowCount() const;
    void SetRowCount(std::int64_t rows);
    std::int64_t SkipRows() const;
    void SetSkipRows(std::int64_t rows);

private:
    void ShowCounts();

    TConvertRowsSelectUIPackage& package_;
};

}  // namespace stilbrook
