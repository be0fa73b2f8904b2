#pragma once

#include <string>

namespace stilbrook {

/// The SHA-256 digest of a text, in lower-case hex: a name for what may be
/// too long, or hold any character, to be a name itself.
std::string Sha256Hex(const std::string& text);

}  // namespace stilbrook
