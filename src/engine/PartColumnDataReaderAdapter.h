#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/PartColumnDataReader.h"

namespace stilbrook {

/// Owns the one column-window reader of a source: each `Wrap` replaces the
/// previous one, which is freed.
class TPartColumnDataReaderAdapter {
public:
    TDataReader& Wrap(TDataReader& reader, const std::vector<std::string>& columnMap) {
        current_.reset();
        current_ = std::make_unique<TPartColumnDataReader>(reader, columnMap);
        return *current_;
    }

private:
    std::unique_ptr<TPartColumnDataReader> current_;
};

}  // namespace stilbrook
