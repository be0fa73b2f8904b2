#pragma once

#include <string>
#include <string_view>

namespace stilbrook {

/// Booleans as stored in list values of session files: "-1" for true, "0"
/// for false; on reading any number (non-zero is true) and "True"/"False" in
/// any case are accepted.
class TBoolText {
public:
    static std::string Format(bool value) { return value ? "-1" : "0"; }
    /// Raises EStilbrook "'<text>' is not a valid boolean value" on other text.
    static bool Parse(std::string_view text);
    static bool TryParse(std::string_view text, bool& value);
};

}  // namespace stilbrook
