#include "base/BoolText.h"

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

bool TBoolText::TryParse(std::string_view text, bool& value) {
    long long number = 0;
    if (TryParseInt64(text, number)) {
        value = number != 0;
        return true;
    }
    std::string trimmed = Trim(text);
    if (SameText(trimmed, "True")) {
        value = true;
        return true;
    }
    if (SameText(trimmed, "False")) {
        value = false;
        return true;
    }
    return false;
}

bool TBoolText::Parse(std::string_view text) {
    bool value = false;
    if (!TryParse(text, value)) {
        throw EStilbrook("'" + std::string(text) + "' is not a valid boolean value");
    }
    return value;
}

}  // namespace stilbrook
