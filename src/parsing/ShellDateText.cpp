#include "parsing/ShellDateText.h"

#include "parsing/ConvertError.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

constexpr std::string_view kIsoDateOpening = "ISODate(\"";

int StrictInteger(std::string_view text) {
    long long value = 0;
    if (!TryParseInt64(text, value) || value < INT32_MIN || value > INT32_MAX) {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    }
    return static_cast<int>(value);
}

int IntegerOr(std::string_view text, int fallback) {
    long long value = 0;
    return TryParseInt64(text, value) && value >= INT32_MIN && value <= INT32_MAX
               ? static_cast<int>(value)
               : fallback;
}

// Characters `from` to `to` (1-based, inclusive), cut short at the end.
std::string_view Chars(std::string_view text, std::size_t from, std::size_t to) {
    return from > text.size() ? std::string_view() : text.substr(from - 1, to - from + 1);
}

std::string_view EndMarker(std::string_view value) {
    if (value.find('T') == std::string_view::npos) {
        return "\")";
    }
    if (value.find("Z\")") != std::string_view::npos) {
        return "Z\")";
    }
    return value.find('+') != std::string_view::npos ? "+" : "\")";
}

std::string_view InnerText(std::string_view value) {
    const std::size_t opening = value.find(kIsoDateOpening);
    if (opening == std::string_view::npos) {
        return {};
    }
    const std::size_t start = opening + kIsoDateOpening.size();
    const std::size_t end = value.find(EndMarker(value), start);
    return end == std::string_view::npos ? std::string_view() : value.substr(start, end - start);
}

// Digits right after the seconds' dot, right-padded to nanoseconds.
int FractionNanoseconds(std::string_view inner) {
    int value = 0;
    std::size_t digits = 0;
    for (std::size_t i = 20; i < inner.size() && digits < 9 && inner[i] >= '0' && inner[i] <= '9';
         ++i, ++digits) {
        value = value * 10 + (inner[i] - '0');
    }
    for (; digits < 9; ++digits) {
        value *= 10;
    }
    return value;
}

// The text between the opening quote and the closing quote, past the
// seconds and their fraction: "Z", "+01:00", "-0530" or nothing.
void ReadOffset(std::string_view value, TDateParseResult& result) {
    const std::size_t start = value.find(kIsoDateOpening) + kIsoDateOpening.size();
    const std::size_t end = value.find("\")", start);
    std::string_view tail = value.substr(start, end - start);
    tail = Chars(tail, 20, tail.size());
    while (!tail.empty() && (tail.front() == '.' || (tail.front() >= '0' && tail.front() <= '9'))) {
        tail.remove_prefix(1);
    }
    if (tail == "Z" || tail == "z") {
        result.HasOffset = true;
        return;
    }
    if (tail.size() < 3 || (tail.front() != '+' && tail.front() != '-')) {
        return;
    }
    const int hours = IntegerOr(tail.substr(1, 2), -1);
    const std::string_view rest = tail.substr(3);
    const int minutes = IntegerOr(rest.starts_with(':') ? rest.substr(1) : rest, rest.empty() ? 0 : -1);
    if (hours >= 0 && minutes >= 0) {
        result.HasOffset = true;
        result.OffsetMinutes = (tail.front() == '-' ? -1 : 1) * (hours * 60 + minutes);
    }
}

}  // namespace

TDateParseResult ParseIsoDateText(std::string_view value) {
    const std::string_view inner = InnerText(value);
    const int year = StrictInteger(Chars(inner, 1, 4));
    const int month = StrictInteger(Chars(inner, 6, 7));
    const int day = StrictInteger(Chars(inner, 9, 10));
    TDateParseResult result;
    if (value.find('T') == std::string_view::npos) {
        result.Value = TDateTimeValue::Encode(year, month, day);
        return result;
    }
    const int hour = IntegerOr(Chars(inner, 12, 13), 0);
    const int minute = IntegerOr(Chars(inner, 15, 16), 0);
    const int second = IntegerOr(Chars(inner, 18, 19), 0);
    const bool hasFraction = value.find('.') != std::string_view::npos;
    result.Value = TDateTimeValue::Encode(year, month, day, hour, minute, second,
                                          hasFraction ? FractionNanoseconds(inner) : 0);
    ReadOffset(value, result);
    return result;
}

TDateTimeValue ParseDateTriple(std::string_view text) {
    const std::size_t first = text.find(',');
    const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    const std::string_view yearText = text.substr(0, first);
    const std::string_view monthText =
        first == std::string_view::npos ? std::string_view() : text.substr(first + 1, second - first - 1);
    const std::string_view dayText =
        second == std::string_view::npos ? std::string_view() : text.substr(second + 1);
    return TDateTimeValue::Encode(StrictInteger(TrimView(yearText)), StrictInteger(TrimView(monthText)),
                                  StrictInteger(TrimView(dayText)));
}

}  // namespace stilbrook
