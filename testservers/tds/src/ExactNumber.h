#pragma once

#include <optional>
#include <string_view>

namespace stilbrook::tds {

// GCC's 128-bit integers hold the 38 digits of decimal(38,s).
__extension__ typedef unsigned __int128 UInt128;
__extension__ typedef __int128 Int128;

/// A decimal number held as an integer magnitude scaled by 10^scale, the
/// wire form of decimal, numeric, money and smallmoney.
class ExactNumber {
public:
    /// Parses "-123.45", "1.5e+20", "42"; rounds half away from zero to
    /// scale digits. nullopt when it is not a number or needs more than
    /// 38 digits.
    static std::optional<ExactNumber> Parse(std::string_view text, int scale);

    bool Negative() const { return negative_; }
    UInt128 Magnitude() const { return magnitude_; }
    /// True when the value has at most `precision` digits.
    bool FitsPrecision(int precision) const;

private:
    bool negative_ = false;
    UInt128 magnitude_ = 0;
};

}  // namespace stilbrook::tds
