#pragma once

#include <string>
#include <vector>

#include "engine/FilterDataReader.h"

namespace stilbrook {

/// Presents a chosen subset and order of the inner reader's columns. Each
/// entry of the column map is the decimal index of an inner column, or -1 for
/// a column without source (empty name, NULL value).
class TPartColumnDataReader : public TFilterDataReader {
public:
    /// Throws EStilbrook when an entry is not a decimal integer.
    TPartColumnDataReader(TDataReader& inner, const std::vector<std::string>& columnMap);

    int GetColumnCount() const override { return static_cast<int>(columnMap_.size()); }
    std::string GetColumnName(int index) const override;
    std::string_view GetValue(int index) override;
    std::string_view FilteredValue(int index) override;
    TColumnKind GetColumnKind(int index) const override;
    bool IsNull(int index) override;

private:
    std::vector<int> columnMap_;
};

}  // namespace stilbrook
