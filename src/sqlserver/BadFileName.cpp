#include "sqlserver/BadFileName.h"

#include <cstdint>
#include <cstdio>

namespace stilbrook {

namespace {

constexpr std::string_view kSuffix = "_bad.csv";
/// Linux file systems take 255 bytes a name; ".bak" must still fit.
constexpr std::size_t kMaxFileName = 255 - 4;
constexpr std::string_view kEscaped = "%./#\\:*?\"<>|";

bool MustEscape(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || kEscaped.find(c) != std::string_view::npos;
}

std::string Escape(char c) {
    char text[4];
    std::snprintf(text, sizeof text, "%%%02X", static_cast<unsigned char>(c));
    return text;
}

std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

/// The longest start of `text` of at most `size` bytes that splits neither
/// a UTF-8 character nor an escape.
std::string_view CutAt(std::string_view text, std::size_t size) {
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    for (std::size_t back = 1; back <= 2 && back <= size; ++back) {
        if (text[size - back] == '%') return text.substr(0, size - back);
    }
    return text.substr(0, size);
}

}  // namespace

std::string TBadFileName::ForTable(std::string_view database, std::string_view schema, std::string_view table) {
    return Fitted(Part(database) + "." + Part(schema) + "." + Part(table));
}

std::string TBadFileName::ForQuery(std::string_view database, std::string_view target) {
    return Fitted(Part(database) + "." + Part(target));
}

std::string TBadFileName::Part(std::string_view name) {
    if (name.empty()) return "_";
    if (name == "_") return "%5F";
    std::string part;
    part.reserve(name.size());
    for (char c : name) {
        if (MustEscape(c)) {
            part += Escape(c);
        } else {
            part += c;
        }
    }
    return part;
}

std::string TBadFileName::Fitted(const std::string& stem) {
    if (stem.size() + kSuffix.size() <= kMaxFileName) return stem + std::string(kSuffix);
    char hash[18];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(stem)));
    std::size_t room = kMaxFileName - kSuffix.size() - (sizeof hash - 1);
    return std::string(CutAt(stem, room)) + hash + std::string(kSuffix);
}

}  // namespace stilbrook
