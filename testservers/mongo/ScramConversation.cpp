/*
 * Carries out the server side of a SCRAM login on top of Nettle's hash functions. Derive turns a
 * password into a salt and two keys ahead of time. A conversation then takes Start and Finish in
 * that order: Start checks the user name and issues a nonce, and Finish verifies the client's
 * proof and returns the server's own signature. Both sides compute over the exact text exchanged,
 * so Start keeps the pieces of its messages for Finish. The helpers pick SHA-1 or SHA-256 by
 * mechanism.
 */
#include "ScramConversation.h"

#include "CommandError.h"

#include <nettle/base64.h>
#include <nettle/hmac.h>
#include <nettle/md5.h>
#include <nettle/pbkdf2.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <random>
#include <vector>

namespace stilbrook::mongoserver {

namespace {

// Start and Finish reject through this one error, so its text does not tell whether the name, the
// nonce or the proof was wrong.
CommandError AuthFailed() {
    return {18, "AuthenticationFailed", "Authentication failed."};
}

const uint8_t* Bytes(std::string_view s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Returns the raw digest, 20 bytes for SHA-1 and 32 for SHA-256, not hex. It may contain zero
// bytes, so it must be handled by length.
std::string Hash(ScramMechanism m, std::string_view data) {
    if (m == ScramMechanism::Sha1) {
        std::string out(SHA1_DIGEST_SIZE, '\0');
        sha1_ctx ctx;
        sha1_init(&ctx);
        sha1_update(&ctx, data.size(), Bytes(data));
        sha1_digest(&ctx, out.size(), reinterpret_cast<uint8_t*>(out.data()));
        return out;
    }
    std::string out(SHA256_DIGEST_SIZE, '\0');
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, data.size(), Bytes(data));
    sha256_digest(&ctx, out.size(), reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// The key comes before the data; swapping them still compiles but gives another result.
std::string Hmac(ScramMechanism m, std::string_view key, std::string_view data) {
    if (m == ScramMechanism::Sha1) {
        std::string out(SHA1_DIGEST_SIZE, '\0');
        hmac_sha1_ctx ctx;
        hmac_sha1_set_key(&ctx, key.size(), Bytes(key));
        hmac_sha1_update(&ctx, data.size(), Bytes(data));
        hmac_sha1_digest(&ctx, out.size(), reinterpret_cast<uint8_t*>(out.data()));
        return out;
    }
    std::string out(SHA256_DIGEST_SIZE, '\0');
    hmac_sha256_ctx ctx;
    hmac_sha256_set_key(&ctx, key.size(), Bytes(key));
    hmac_sha256_update(&ctx, data.size(), Bytes(data));
    hmac_sha256_digest(&ctx, out.size(), reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// The output is one digest long, as SCRAM defines its salted password.
std::string Pbkdf2(ScramMechanism m, std::string_view password, std::string_view salt, uint32_t iterations) {
    std::string out(m == ScramMechanism::Sha1 ? SHA1_DIGEST_SIZE : SHA256_DIGEST_SIZE, '\0');
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    if (m == ScramMechanism::Sha1) {
        pbkdf2_hmac_sha1(password.size(), Bytes(password), iterations, salt.size(), Bytes(salt), out.size(), dst);
    } else {
        pbkdf2_hmac_sha256(password.size(), Bytes(password), iterations, salt.size(), Bytes(salt), out.size(), dst);
    }
    return out;
}

// The length includes the "=" padding and no terminating zero: 16 bytes become 24 characters.
std::string Base64(std::string_view data) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(data.size()), '\0');
    base64_encode_raw(out.data(), data.size(), Bytes(data));
    return out;
}

// The buffer gets Nettle's upper bound and is cut to the real length at the end: 28 characters
// reserve 21 bytes, but a SHA-1 proof decodes to 20. On failure `out` holds leftovers and must not
// be used.
bool Unbase64(std::string_view text, std::string& out) {
    out.assign(BASE64_DECODE_LENGTH(text.size()), '\0');
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, reinterpret_cast<uint8_t*>(out.data()), text.size(), text.data()) ||
        !base64_decode_final(&ctx)) {
        return false;
    }
    out.resize(length);
    return true;
}

std::string RandomBytes(size_t count) {
    std::random_device device;
    std::string out(count, '\0');
    for (auto& c : out) c = static_cast<char>(device() & 0xff);
    return out;
}

// Lower case matters, because Derive feeds this text, not the digest, into the key derivation.
std::string HexMd5(std::string_view data) {
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, data.size(), Bytes(data));
    md5_digest(&ctx, sizeof digest, digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

/// Decodes one UTF-8 sequence; false on malformed input.
bool NextCodePoint(std::string_view s, size_t& i, uint32_t& cp, size_t& length) {
    // The top bits of the first byte give the length. For C3 A9 that is 2, the mask 0x7f >> 2
    // leaves 3, and 3 << 6 joined with 0x29 gives U+00E9. The caller advances `i`.
    auto b = static_cast<uint8_t>(s[i]);
    length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // Length 0 means that the byte cannot begin a sequence; the second test keeps the loop below
    // from reading past the end.
    if (length == 0 || i + length > s.size()) return false;
    cp = length == 1 ? b : b & (0x7f >> length);
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3f);
    return true;
}

/// The mapping steps of SASLprep (RFC 4013 section 2.1): non-ASCII spaces
/// become U+0020 and "commonly mapped to nothing" characters vanish.
/// Unicode normalization is not applied; ASCII passwords are unaffected.
std::string SaslPrep(std::string_view password) {
    std::string out;
    for (size_t i = 0; i < password.size();) {
        uint32_t cp;
        size_t length;
        // One undecodable sequence returns the whole password unchanged and discards the mapping
        // done so far.
        if (!NextCodePoint(password, i, cp, length)) return std::string(password);
        bool space = cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x202F || cp == 0x205F ||
                     cp == 0x3000;
        bool nothing = cp == 0xAD || cp == 0x34F || cp == 0x1806 || (cp >= 0x180B && cp <= 0x180D) ||
                       (cp >= 0x200B && cp <= 0x200D) || cp == 0x2060 || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF;
        // U+200B falls in both sets; the exception makes it vanish instead of becoming a space.
        if (space && cp != 0x200B) {
            out.push_back(' ');
        } else if (!nothing) {
            out.append(password.substr(i, length));
        }
        i += length;
    }
    return out;
}

/// The value of attribute "name=" in a comma-separated SCRAM message.
bool Attribute(std::string_view message, char name, std::string_view& value) {
    // The first match wins, and `value` is a view into `message`: in "n=bob,r=abc" the name 'r'
    // gives "abc". An empty value still counts as found.
    size_t start = 0;
    while (start <= message.size()) {
        size_t comma = message.find(',', start);
        // Without a further comma the count is huge, and substr cuts it at the end of the message.
        std::string_view part = message.substr(start, comma - start);
        if (part.size() >= 2 && part[0] == name && part[1] == '=') {
            value = part.substr(2);
            return true;
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return false;
}

// SCRAM writes a comma in a name as "=2C" and an equals sign as "=3D". One pass decodes each
// escape once, so "=3D2C" becomes "=2C" and not a comma.
std::string UnescapeUser(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 3, "=2C") == 0) {
            out.push_back(',');
            i += 2;
        } else if (name.compare(i, 3, "=3D") == 0) {
            out.push_back('=');
            i += 2;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

}  // namespace

// The salt is random, so two calls for the same user and password give different keys.
ScramCredentials ScramCredentials::Derive(ScramMechanism mechanism, const std::string& user,
                                          const std::string& password) {
    ScramCredentials c;
    c.mechanism = mechanism;
    c.user = user;
    bool sha1 = mechanism == ScramMechanism::Sha1;
    // MongoDB's own defaults, so clients see familiar parameters.
    c.iterations = sha1 ? 10000 : 15000;
    c.salt = RandomBytes(sha1 ? 16 : 28);
    std::string secret = sha1 ? HexMd5(user + ":mongo:" + password) : SaslPrep(password);
    std::string salted = Pbkdf2(mechanism, secret, c.salt, c.iterations);
    // Storing only the hash of the client key lets Finish check a proof without the server holding
    // the key that produces one.
    c.storedKey = Hash(mechanism, Hmac(mechanism, salted, "Client Key"));
    c.serverKey = Hmac(mechanism, salted, "Server Key");
    return c;
}

// Only a reference is kept, so the credentials must outlive the conversation and must not move.
ScramConversation::ScramConversation(const ScramCredentials& credentials) : credentials_(credentials) {}

// `out` is left untouched when the name is unknown.
bool ScramConversation::ParseMechanism(std::string_view name, ScramMechanism& out) {
    if (name == "SCRAM-SHA-1") {
        out = ScramMechanism::Sha1;
    } else if (name == "SCRAM-SHA-256") {
        out = ScramMechanism::Sha256;
    } else {
        return false;
    }
    return true;
}

// "n,,n=bob,r=abc" splits after the second comma into the header "n,," and the bare message
// "n=bob,r=abc". A second call on a started conversation is refused.
std::string ScramConversation::Start(std::string_view clientFirst) {
    // gs2-header: "n,," or "y,," (no channel binding), optionally with an authzid.
    size_t first = clientFirst.find(',');
    size_t second = first == std::string_view::npos ? first : clientFirst.find(',', first + 1);
    // Reading clientFirst[0] is valid here because two commas have been found by then.
    if (started_ || second == std::string_view::npos || (clientFirst[0] != 'n' && clientFirst[0] != 'y')) {
        throw AuthFailed();
    }
    gs2Header_ = clientFirst.substr(0, second + 1);
    clientFirstBare_ = clientFirst.substr(second + 1);
    std::string_view user, clientNonce;
    if (!Attribute(clientFirstBare_, 'n', user) || !Attribute(clientFirstBare_, 'r', clientNonce) ||
        clientNonce.empty() || UnescapeUser(user) != credentials_.user) {
        throw AuthFailed();
    }
    // The client's nonce stays in front, as SCRAM requires, followed by 32 characters made from 24
    // random bytes.
    nonce_ = std::string(clientNonce) + Base64(RandomBytes(24));
    // Kept exactly as sent, since it becomes the middle part of the signed text in Finish.
    serverFirst_ = "r=" + nonce_ + ",s=" + Base64(credentials_.salt) + ",i=" + std::to_string(credentials_.iterations);
    started_ = true;
    return serverFirst_;
}

std::string ScramConversation::Finish(std::string_view clientFinal) {
    if (!started_ || succeeded_) throw AuthFailed();
    // The proof is the last attribute and cannot cover itself; everything before this position is
    // signed.
    size_t proofAt = clientFinal.rfind(",p=");
    std::string_view channel, nonce;
    std::string proof, channelBytes;
    // The client must repeat the full nonce and, in base64, the header from its first message:
    // "n,," arrives as "biws".
    if (proofAt == std::string_view::npos || !Attribute(clientFinal, 'c', channel) ||
        !Attribute(clientFinal, 'r', nonce) || nonce != nonce_ || !Unbase64(channel, channelBytes) ||
        channelBytes != gs2Header_ || !Unbase64(clientFinal.substr(proofAt + 3), proof)) {
        throw AuthFailed();
    }
    const ScramMechanism m = credentials_.mechanism;
    std::string authMessage = clientFirstBare_ + "," + serverFirst_ + "," + std::string(clientFinal.substr(0, proofAt));
    std::string signature = Hmac(m, credentials_.storedKey, authMessage);
    // The XOR loop below indexes both strings by the proof's length, so the sizes must agree
    // first.
    if (proof.size() != signature.size()) throw AuthFailed();
    std::string clientKey(proof.size(), '\0');
    // The proof is the client key XORed with the signature, so a second XOR recovers the key,
    // whose hash must equal storedKey.
    for (size_t i = 0; i < proof.size(); ++i) clientKey[i] = static_cast<char>(proof[i] ^ signature[i]);
    if (Hash(m, clientKey) != credentials_.storedKey) throw AuthFailed();
    succeeded_ = true;
    // This signature shows the client that the server holds the matching serverKey.
    return "v=" + Base64(Hmac(m, credentials_.serverKey, authMessage));
}

}  // namespace stilbrook::mongoserver
