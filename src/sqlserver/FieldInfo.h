#pragma once

#include <string>

namespace stilbrook {

/// The column a table creator is writing.
struct TFieldInfo {
    std::string Name;
    std::string Type;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    std::string Default;
};

}  // namespace stilbrook
