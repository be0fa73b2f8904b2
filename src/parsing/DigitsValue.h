#pragma once

#include <string_view>

namespace stilbrook {

/// The value of a text of 1 to 9 decimal digits and nothing else; `fallback`
/// for any other text. Date fields never need more, and 9 digits cannot
/// overflow an int.
inline int DigitsValue(std::string_view text, int fallback) {
    if (text.empty() || text.size() > 9) return fallback;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return fallback;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace stilbrook
