#include "engine/PartColumnDataReader.h"

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

TPartColumnDataReader::TPartColumnDataReader(TDataReader& inner,
                                             const std::vector<std::string>& columnMap)
    : TFilterDataReader(inner) {
    columnMap_.reserve(columnMap.size());
    for (const auto& entry : columnMap) {
        long long index = 0;
        if (!TryParseInt64(entry, index)) {
            throw EStilbrook("'" + entry + "' is not a valid integer value");
        }
        columnMap_.push_back(static_cast<int>(index));
    }
}

std::string TPartColumnDataReader::GetColumnName(int index) const {
    int inner = columnMap_.at(static_cast<std::size_t>(index));
    return inner < 0 ? std::string() : Inner().GetColumnName(inner);
}

std::string_view TPartColumnDataReader::GetValue(int index) {
    int inner = columnMap_.at(static_cast<std::size_t>(index));
    return inner < 0 ? std::string_view() : Inner().GetValue(inner);
}

TColumnKind TPartColumnDataReader::GetColumnKind(int index) const {
    int inner = columnMap_.at(static_cast<std::size_t>(index));
    return inner < 0 ? TColumnKind::Unknown : Inner().GetColumnKind(inner);
}

std::string_view TPartColumnDataReader::FilteredValue(int index) {
    int inner = columnMap_[static_cast<std::size_t>(index)];
    return inner < 0 ? std::string_view() : Inner().FilteredValue(inner);
}

bool TPartColumnDataReader::IsNull(int index) {
    int inner = columnMap_[static_cast<std::size_t>(index)];
    return inner < 0 || Inner().IsNull(inner);
}

}  // namespace stilbrook
