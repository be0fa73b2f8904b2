#include "engine/PartRowDataReader.h"

#include <algorithm>

namespace stilbrook {

std::int64_t TPartRowDataReader::GetTotalRows() const {
    if (Inner().IsTotalUnknown()) return -1;
    std::int64_t total = std::min(Inner().GetTotalRows() - (startRow_ - 1), rowLimit_);
    return total < 0 ? 0 : total;
}

bool TPartRowDataReader::HasNext() {
    std::int64_t index = GetRecordIndex();
    return index >= 1 && index <= rowLimit_ && Inner().HasNext();
}

std::int64_t TPartRowDataReader::SkippedRows() const {
    return std::clamp<std::int64_t>(Inner().GetRecordIndex() - 1, 0, startRow_ - 1);
}

}  // namespace stilbrook
