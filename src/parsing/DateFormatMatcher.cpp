/*
 * Searches the accepted names with an exact, case-sensitive comparison; an empty list accepts
 * nothing.
 */
#include "parsing/DateFormatMatcher.h"

#include <algorithm>

namespace stilbrook {

bool TDateFormatMatcher::Accepts(const std::string& fieldName) const {
    return std::find(acceptedFields_.begin(), acceptedFields_.end(), fieldName) !=
           acceptedFields_.end();
}

}  // namespace stilbrook
