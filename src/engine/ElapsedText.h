#pragma once

#include <string>

namespace stilbrook {

/// "hh:mm:ss.zzz" (with milliseconds) or "hh:mm:ss" (seconds rounded) for a
/// duration in milliseconds; hours may take more than two digits.
std::string ElapsedText(double milliseconds, bool withMilliseconds);

}  // namespace stilbrook
