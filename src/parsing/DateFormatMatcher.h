#pragma once

#include <string>
#include <vector>

namespace stilbrook {

/// Decides for which destination fields a date layout may be chosen. A
/// destination that types its values itself (a MongoDB collection) accepts
/// none: the writer recognises dates on its own.
class TDateFormatMatcher {
public:
    TDateFormatMatcher() = default;
    explicit TDateFormatMatcher(std::vector<std::string> acceptedFields)
        : acceptedFields_(std::move(acceptedFields)) {}

    bool Accepts(const std::string& fieldName) const;

private:
    std::vector<std::string> acceptedFields_;
};

}  // namespace stilbrook
