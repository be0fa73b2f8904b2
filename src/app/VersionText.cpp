/*
 * Decides whether one dotted version is later than another by comparing their parts as numbers.
 */
#include "app/VersionText.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace stilbrook {

namespace {

/// The numbers of a dotted version; empty when the text is not one.
std::vector<unsigned long> Parts(std::string_view text) {
    std::vector<unsigned long> parts;
    while (true) {
        unsigned long part = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), part);
        // An empty part such as in "1..2" or "1.", or a number too large for its type, rejects the
        // whole text.
        if (error != std::errc() || end == text.data()) return {};
        parts.push_back(part);
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (text.empty()) return parts;
        if (text.front() != '.') return {};
        text.remove_prefix(1);
    }
}

}  // namespace

bool TVersionText::IsNewer(std::string_view offered, std::string_view running) {
    std::vector<unsigned long> a = Parts(offered);
    std::vector<unsigned long> b = Parts(running);
    if (a.empty() || b.empty()) return false;
    std::size_t count = std::max(a.size(), b.size());
    // Padding makes "1.4" equal to "1.4.0", so neither is newer. The comparison then goes part by
    // part: "1.4.10" beats "1.4.9" because 10 > 9.
    a.resize(count, 0);
    b.resize(count, 0);
    return a > b;
}

}  // namespace stilbrook
