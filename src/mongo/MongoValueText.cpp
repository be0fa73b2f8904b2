#include "mongo/MongoValueText.h"

#include <charconv>
#include <string>

#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsHex(std::string_view text) {
    for (char c : text) {
        if (HexValue(c) < 0) return false;
    }
    return true;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

}  // namespace

bool TMongoValueText::TryStrictInt64(std::string_view text, std::int64_t& value) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    text.remove_prefix(start);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::int64_t TMongoValueText::StrictInt64(std::string_view text) {
    std::int64_t value = 0;
    if (!TryStrictInt64(text, value)) {
        throw EStilbrook("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

std::int32_t TMongoValueText::StrictInt32(std::string_view text) {
    std::int64_t value = StrictInt64(text);
    if (value < INT32_MIN || value > INT32_MAX) {
        throw EStilbrook("'" + std::string(text) + "' is not a valid integer value");
    }
    return static_cast<std::int32_t>(value);
}

bool TMongoValueText::TryFloat(std::string_view text, char decimalSeparator, double& value) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty() || text.size() > 64) return false;
    char buffer[64];
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool allowed = (c >= '0' && c <= '9') || c == '-' || c == 'e' || c == 'E' || c == '+' ||
                       c == decimalSeparator;
        if (!allowed) return false;
        buffer[i] = c == decimalSeparator ? '.' : c;
    }
    auto [end, error] = std::from_chars(buffer, buffer + text.size(), value);
    return error == std::errc() && end == buffer + text.size();
}

bool TMongoValueText::TryBool(std::string_view text, bool& value) {
    if (EqualsIgnoringCase(text, "true")) {
        value = true;
        return true;
    }
    if (EqualsIgnoringCase(text, "false")) {
        value = false;
        return true;
    }
    return false;
}

std::string_view TMongoValueText::Inner(std::string_view text) {
    auto open = text.find('(');
    if (open == std::string_view::npos) return {};
    auto close = text.find(')', open + 1);
    if (close == std::string_view::npos) return {};
    return text.substr(open + 1, close - open - 1);
}

std::optional<std::array<std::uint8_t, 16>> TMongoValueText::BracedGuid(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t byte = 0;
    for (std::size_t i = 1; i < 37;) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int high = HexValue(text[i]);
        int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

std::optional<std::string_view> TMongoValueText::ObjectIdHex(std::string_view text) {
    constexpr std::string_view prefix = "ObjectId(\"";
    constexpr std::string_view suffix = "\")";
    if (text.size() != prefix.size() + 24 + suffix.size()) return std::nullopt;
    if (!text.starts_with(prefix) || !text.ends_with(suffix)) return std::nullopt;
    std::string_view hex = text.substr(prefix.size(), 24);
    if (!IsHex(hex)) return std::nullopt;
    return hex;
}

}  // namespace stilbrook
