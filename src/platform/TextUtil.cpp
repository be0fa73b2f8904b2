/*
 * Supplies the text helpers the platform code shares: ASCII case handling, trimming, splitting and
 * joining, UTF-8 counting, integer parsing and a quoted comma-separated list form. The functions
 * hold no state and work on bytes, without regard to the locale. One test, IsBlankOrControl,
 * decides what a blank is for trimming, number parsing and the list form alike, so a change to it
 * reaches them all. The list reader passes one position through its helpers, and each of them
 * leaves it just behind what it consumed.
 */
#include "platform/TextUtil.h"

#include <algorithm>
#include <charconv>

namespace stilbrook {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// The cast matters where char is signed: bytes from 0x80 up would be negative there, and UTF-8
// letters would count as blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }
// Continuation bytes have the bit pattern 10xxxxxx; any other byte is counted as the start of a
// code point.
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool NeedsQuotes(std::string_view item) {
    // An unquoted empty item would vanish when it is the only one in the list.
    if (item.empty()) {
        return true;
    }
    return std::any_of(item.begin(), item.end(),
                       [](char c) { return IsBlankOrControl(c) || c == ',' || c == '"'; });
}

// Doubles each inner quote, so a"b becomes "a""b", which ReadQuotedItem turns back into a"b.
std::string Quoted(std::string_view item) {
    std::string result = "\"";
    for (char c : item) {
        result += c;
        if (c == '"') {
            result += '"';
        }
    }
    result += '"';
    return result;
}

// Reads a quoted item starting at the opening quote; an unterminated quote
// takes the rest of the text.
std::string ReadQuotedItem(std::string_view text, std::size_t& pos) {
    std::string item;
    ++pos;
    while (pos < text.size()) {
        char c = text[pos++];
        if (c != '"') {
            // Commas, blanks and line breaks are ordinary content between the quotes.
            item += c;
        } else if (pos < text.size() && text[pos] == '"') {
            item += '"';
            ++pos;
        } else {
            break;
        }
    }
    return item;
}

// Stops at a blank or a comma but keeps a quote found inside the item. At a comma it returns an
// empty item without advancing, and the caller then steps over the comma.
std::string ReadPlainItem(std::string_view text, std::size_t& pos) {
    std::size_t start = pos;
    while (pos < text.size() && !IsBlankOrControl(text[pos]) && text[pos] != ',') {
        ++pos;
    }
    return std::string(text.substr(start, pos - start));
}

void SkipBlanks(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && IsBlankOrControl(text[pos])) {
        ++pos;
    }
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal takes its length from the first range alone and
    // would read past a shorter second one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool StartsText(std::string_view prefix, std::string_view text) {
    return text.size() >= prefix.size() && SameText(prefix, text.substr(0, prefix.size()));
}

bool EndsText(std::string_view suffix, std::string_view text) {
    // The size test also keeps the unsigned subtraction from wrapping when the suffix is longer
    // than the text.
    return text.size() >= suffix.size() && SameText(suffix, text.substr(text.size() - suffix.size()));
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), AsciiLower);
    return text;
}

std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), AsciiUpper);
    return text;
}

std::string_view TrimView(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsBlankOrControl(text[first])) {
        ++first;
    }
    std::size_t last = text.size();
    // The bound is first, not 0, so text made up only of blanks ends as an empty view. The result
    // points into the caller's characters and must not outlive them.
    while (last > first && IsBlankOrControl(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> items;
    if (text.empty()) {
        return items;
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            // The rest after the last separator is always added, so "a," gives {"a", ""}.
            items.emplace_back(text.substr(start));
            return items;
        }
        items.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            result += separator;
        }
        result += items[i];
    }
    return result;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return text;
    }
    std::string result;
    std::size_t start = 0;
    // Searches only the original text, so inserted text is never matched again: replacing "aa" by
    // "b" in "aaa" gives "ba".
    for (std::size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, start)) {
        result.append(text, start, hit - start);
        result += to;
        start = hit + from.size();
    }
    // A hit moves start by at least one character, so 0 here means there was none.
    if (start == 0) {
        return text;
    }
    result.append(text, start, std::string::npos);
    return result;
}

std::size_t Utf8Length(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsUtf8Continuation(c); }));
}

std::string Utf8Left(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    std::size_t seen = 0;
    for (; pos < text.size(); ++pos) {
        // The counter moves only at the start of a code point, and the cut falls at the start of
        // the one after the last wanted, never inside a sequence. For "aéb" and a count of 2 the
        // starts are bytes 0, 1 and 3, so three bytes are kept.
        if (!IsUtf8Continuation(text[pos]) && seen++ == count) {
            break;
        }
    }
    return std::string(text.substr(0, pos));
}

bool TryParseInt64(std::string_view text, long long& value) {
    std::string_view number = TrimView(text);
    // std::from_chars takes a minus sign but no plus, so the plus is removed here. Requiring a
    // digit next keeps "+-5" from passing as -5.
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        if (number.empty() || number.front() < '0' || number.front() > '9') {
            return false;
        }
    }
    long long parsed = 0;
    const char* end = number.data() + number.size();
    auto [ptr, error] = std::from_chars(number.data(), end, parsed, 10);
    // The end test rejects trailing characters, as in "12abc", which from_chars alone would accept
    // as 12.
    if (number.empty() || error != std::errc() || ptr != end) {
        return false;
    }
    value = parsed;
    return true;
}

std::string ToDelimitedText(const std::vector<std::string>& items) {
    std::string result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            result += ',';
        }
        result += NeedsQuotes(items[i]) ? Quoted(items[i]) : items[i];
    }
    return result;
}

std::vector<std::string> FromDelimitedText(std::string_view text) {
    // A NUL ends the text, as it does for the string lists this form comes from.
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> items;
    std::size_t pos = 0;
    SkipBlanks(text, pos);
    // At the top of the loop pos is never on a blank. Each round consumes an item, a comma or
    // both, so the loop ends even for text such as ",,".
    while (pos < text.size()) {
        items.push_back(text[pos] == '"' ? ReadQuotedItem(text, pos) : ReadPlainItem(text, pos));
        SkipBlanks(text, pos);
        if (pos < text.size() && text[pos] == ',') {
            // A comma as the very last character has no further round to produce its item, so the
            // empty one is added here: "a," gives {"a", ""}.
            if (pos + 1 == text.size()) {
                items.emplace_back();
            }
            ++pos;
            SkipBlanks(text, pos);
        }
    }
    return items;
}

}  // namespace stilbrook
