/*
 * Turns decimal text into a scaled 128-bit integer. Parsing collects the digits without their
 * point, then folds fraction length, exponent and target scale into one power-of-ten shift that
 * either cuts digits off or appends zeros. A precision check afterwards compares the stored
 * magnitude with a power of ten.
 */
#include "ExactNumber.h"

#include <cctype>
#include <string>

namespace stilbrook::tds {

namespace {

constexpr int kMaxDigits = 38;

// Needs n of at most 38: 10^38 fits in 128 bits, 10^39 wraps.
UInt128 PowerOfTen(int n) {
    UInt128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

}  // namespace

std::optional<ExactNumber> ExactNumber::Parse(std::string_view s, int scale) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    ExactNumber n;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) n.negative_ = s[i++] == '-';
    std::string digits;
    int fractional = 0;
    bool seenPoint = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits.push_back(c);
            if (seenPoint) ++fractional;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (digits.empty()) return std::nullopt;
    int exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        int sign = 1;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) sign = s[i++] == '-' ? -1 : 1;
        int e = 0;
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && e < 10000) e = e * 10 + (s[i++] - '0');
        exponent = sign * e;
    }
    while (i < s.size() && s[i] == ' ') ++i;
    if (i != s.size()) return std::nullopt;
    size_t firstNonZero = digits.find_first_not_of('0');
    digits.erase(0, firstNonZero == std::string::npos ? digits.size() : firstNonZero);
    // value * 10^scale = digits * 10^shift
    int shift = exponent - fractional + scale;
    // Digits surviving the cut: "123.455" at scale 2 has shift -1, keeps 12345 and rounds up to
    // 12346. A negative count means the value is below a tenth of a unit and becomes zero.
    int kept = static_cast<int>(digits.size()) + (shift < 0 ? shift : 0);
    if (kept + (shift > 0 ? shift : 0) > kMaxDigits) return std::nullopt;
    UInt128 m = 0;
    for (int k = 0; k < kept; ++k) m = m * 10 + static_cast<unsigned>(digits[k] - '0');
    if (kept >= 0 && kept < static_cast<int>(digits.size()) && digits[kept] >= '5') ++m;
    if (shift > 0) m *= PowerOfTen(shift);
    // Rounding can carry 38 nines into a 39th digit.
    if (m >= PowerOfTen(kMaxDigits)) return std::nullopt;
    n.magnitude_ = m;
    // "-0.001" at scale 2 must not become a negative zero.
    if (m == 0) n.negative_ = false;
    return n;
}

bool ExactNumber::FitsPrecision(int precision) const { return magnitude_ < PowerOfTen(precision); }

}  // namespace stilbrook::tds
