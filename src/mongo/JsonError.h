#pragma once

#include <cstddef>
#include <string>

#include "platform/Exceptions.h"

namespace stilbrook {

/// JSON text that cannot become a BSON document. The message names where the
/// reader stopped, so a user can find the fault in a long query or value.
class EJsonError : public EStilbrook {
public:
    /// `line` and `column` count from 1 (the column in characters);
    /// `offset` counts bytes from 0.
    EJsonError(const std::string& problem, std::size_t line, std::size_t column, std::size_t offset)
        : EStilbrook("JSON error at line " + std::to_string(line) + ", column " + std::to_string(column) +
                     " (offset " + std::to_string(offset) + "): " + problem),
          line_(line),
          column_(column),
          offset_(offset) {}

    std::size_t Line() const { return line_; }
    std::size_t Column() const { return column_; }
    std::size_t Offset() const { return offset_; }

private:
    std::size_t line_;
    std::size_t column_;
    std::size_t offset_;
};

}  // namespace stilbrook
