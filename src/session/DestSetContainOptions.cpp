#include "session/DestSetContainOptions.h"

namespace stilbrook {

std::string TDestSetContainOptions::NormalizeItemName(const std::string& name) const {
    std::string normalized = name;
    for (char& c : normalized) {
        if (c == '\\' || c == '/') c = '_';
    }
    return normalized;
}

}  // namespace stilbrook
