#include "base/PasswordCipher.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <nettle/des.h>
#include <nettle/md5.h>

#include "base/ConfigSettings.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

constexpr std::size_t kBlock = DES_BLOCK_SIZE;

des_ctx MakeKey(const std::string& keyText) {
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, keyText.size(), reinterpret_cast<const uint8_t*>(keyText.data()));
    std::array<uint8_t, MD5_DIGEST_SIZE> digest{};
    md5_digest(&md5, digest.size(), digest.data());
    std::array<uint8_t, DES_KEY_SIZE> key{};
    std::copy_n(digest.begin(), key.size(), key.begin());
    des_fix_parity(key.size(), key.data(), key.data());
    des_ctx context{};
    // A weak key only weakens the cipher further; the digest makes one unlikely.
    des_set_key(&context, key.data());
    return context;
}

}  // namespace

TPasswordCipher::TPasswordCipher() : keyText_(TConfigSettings::Current().PasswordKey) {}

std::string TPasswordCipher::Encipher(const std::string& text) const {
    if (!text.empty() && text.back() == '\0') throw EStilbrook("Error: the last char is NULL char.");
    std::vector<uint8_t> plain(text.begin(), text.end());
    plain.resize((plain.size() + kBlock - 1) / kBlock * kBlock, 0);
    std::vector<uint8_t> cipher(plain.size());
    des_ctx key = MakeKey(keyText_);
    des_encrypt(&key, plain.size(), cipher.data(), plain.data());
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (uint8_t byte : cipher) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

std::string TPasswordCipher::Decipher(const std::string& hex) const {
    if (hex.size() % (2 * kBlock) != 0) throw EStilbrook("Error: not a Hex String");
    std::vector<uint8_t> cipher;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigitValue(hex[i]);
        int low = HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0) throw EStilbrook("Error: not a Hex String");
        cipher.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    std::vector<uint8_t> plain(cipher.size());
    des_ctx key = MakeKey(keyText_);
    des_decrypt(&key, cipher.size(), plain.data(), cipher.data());
    std::string text(plain.begin(), plain.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

}  // namespace stilbrook
