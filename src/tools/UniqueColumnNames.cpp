#include "tools/UniqueColumnNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

/// Splits "name_12" into "name" and 12; -1 when there is no numeric suffix.
int NumericSuffix(const std::string& name, std::string& base) {
    const std::size_t underscore = name.rfind('_');
    base = name;
    if (underscore == std::string::npos || underscore + 1 == name.size()) return -1;
    const std::string digits = name.substr(underscore + 1);
    if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return -1;
    }
    base = name.substr(0, underscore);
    return std::stoi(digits);
}

std::string Counter(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", value);
    return text;
}

}  // namespace

bool TUniqueColumnNames::Used(const std::string& name) const {
    return std::any_of(names_.begin(), names_.end(), [&](const std::string& used) { return SameText(used, name); });
}

std::string TUniqueColumnNames::Add(const std::string& name) {
    std::string result = name;
    if (Used(name)) {
        std::string base;
        const int suffix = NumericSuffix(name, base);
        base = Utf8Left(base, static_cast<std::size_t>(std::max(0, maxNameLength_ - 4)));
        // The next free number: a third "id" must not become a second id_001.
        int counter = suffix >= 0 ? suffix + 1 : 1;
        do {
            result = base + "_" + Counter(counter++);
        } while (Used(result));
    }
    names_.push_back(result);
    return result;
}

}  // namespace stilbrook
