#pragma once

#include <string>

namespace stilbrook {

/// Enciphers stored passwords: DES in ECB mode over the text's bytes padded
/// with NUL bytes to whole 8-byte blocks, under a key made from a key text by
/// an MD5 digest, written as upper-case hexadecimal. This keeps passwords out
/// of plain sight in settings and session files; it is not a safe against
/// someone who has the program.
class TPasswordCipher {
public:
    /// The key text of this process: "config.ini", section "Security", key
    /// "PasswordKey", defaulting to the built-in text.
    TPasswordCipher();
    explicit TPasswordCipher(std::string keyText) : keyText_(std::move(keyText)) {}

    /// Raises "Error: the last char is NULL char." for a text ending in NUL.
    std::string Encipher(const std::string& text) const;
    /// Raises "Error: not a Hex String" for text that is not whole blocks of
    /// hexadecimal digits; trailing NUL characters are dropped.
    std::string Decipher(const std::string& hex) const;

private:
    std::string keyText_;
};

}  // namespace stilbrook
