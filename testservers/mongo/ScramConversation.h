#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace stilbrook::mongoserver {

enum class ScramMechanism { Sha1, Sha256 };

/// What the server keeps for one user and mechanism (RFC 5802 section 3):
/// the salt, the iteration count and the two derived keys, never the password.
struct ScramCredentials {
    ScramMechanism mechanism = ScramMechanism::Sha256;
    std::string user;
    std::string salt;
    uint32_t iterations = 0;
    std::string storedKey;
    std::string serverKey;

    /// MongoDB's SCRAM-SHA-1 salts the hex MD5 of "user:mongo:password";
    /// SCRAM-SHA-256 salts the SASLprep'd password itself.
    static ScramCredentials Derive(ScramMechanism mechanism, const std::string& user, const std::string& password);
};

/// The server side of one SCRAM exchange (RFC 5802, RFC 7677). Each step
/// throws CommandError 18 (AuthenticationFailed) when the client is wrong.
class ScramConversation {
public:
    explicit ScramConversation(const ScramCredentials& credentials);

    static bool ParseMechanism(std::string_view name, ScramMechanism& out);
    /// Takes client-first-message, returns server-first-message.
    std::string Start(std::string_view clientFirst);
    /// Takes client-final-message, returns server-final-message ("v=...").
    std::string Finish(std::string_view clientFinal);
    bool Succeeded() const { return succeeded_; }

private:
    const ScramCredentials& credentials_;
    std::string gs2Header_;
    std::string clientFirstBare_;
    std::string serverFirst_;
    std::string nonce_;
    bool started_ = false;
    bool succeeded_ = false;
};

}  // namespace stilbrook::mongoserver
