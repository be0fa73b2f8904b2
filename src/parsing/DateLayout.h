#pragma once

#include <string>
#include <vector>

#include "parsing/DateToken.h"

namespace stilbrook {

/// One named layout of the catalogue: the regular expression that recognises
/// it and what each of the expression's capture groups holds.
struct TDateLayout {
    std::string Name;
    std::string Expression;
    /// One token per capture group, in group order.
    std::vector<TDateToken> Tokens;
    /// The layout writes its relation to UTC ("Z", "GMT", "UTC" or an offset).
    bool StatesZone = false;
    bool HasDayHalf = false;
};

}  // namespace stilbrook
