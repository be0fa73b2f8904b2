#include "engine/PartRowDataReader.h"

#include <algorithm>

namespace stilbrook {

std::int64_t TPartRowDataReader::GetTotalRows() const {
    std::int64_t total = std::min(Inner().GetTotalRows() - (startRow_ - 1), rowLimit_);
    return total < 0 ? 0 : total;
}

}  // namespace stilbrook
