/*
 * Wraps text in single quotes so that it is one shell word, and reads such words back by walking
 * over their quoted runs and escaped quotes.
 */
#include "app/ShellText.h"

#include <algorithm>

namespace stilbrook {

namespace {

bool IsPlainWord(std::string_view text) {
    auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    return !text.empty() && std::all_of(text.begin(), text.end(), plain);
}

}  // namespace

std::string ShellQuote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and opens them again: it's becomes
            // 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::optional<std::string> ShellUnquote(std::string_view word) {
    std::string text;
    std::size_t i = 0;
    if (word.empty()) return std::nullopt;
    // Each pass takes either \' or one quoted run, so 'it'\''s' yields "it", a quote and "s". A
    // bare character or an unclosed quote ends in nullopt, while '' is a valid empty text.
    while (i < word.size()) {
        if (word.compare(i, 2, "\\'") == 0) {
            text += '\'';
            i += 2;
            continue;
        }
        if (word[i] != '\'') return std::nullopt;
        auto close = word.find('\'', i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        text.append(word.substr(i + 1, close - i - 1));
        i = close + 1;
    }
    return text;
}

std::string ShellParam(std::string_view name, std::string_view value) {
    if (IsPlainWord(name)) {
        return std::string(name) + "=" + ShellQuote(value);
    }
    return ShellQuote(std::string(name) + "=" + std::string(value));
}

}  // namespace stilbrook
