#pragma once

#include <string>

#include <sys/types.h>

#include "support/TempDir.h"

namespace stilbrook::test {

/// A real OpenSSH sshd on 127.0.0.1 for the life of this object, with its
/// own fresh host key (Ed25519 unless another ssh-keygen type is asked for) and a temporary configuration that allows
/// password logons and TCP forwarding to loopback only.
///
/// Password authentication needs an account whose password is known, so
/// the tests keep a local account "stilbrook-ssh-test" (no home, no login
/// shell; created when missing) with a random password kept in a root-only
/// file under /var/lib/stilbrook-tests. That needs root; otherwise the
/// constructor throws, and the tests fail saying so. The server is stopped
/// by its process id.
class SshServerProcess {
public:
    static constexpr const char* kUser = "stilbrook-ssh-test";

    explicit SshServerProcess(const std::string& keyType = "ed25519");
    ~SshServerProcess();
    SshServerProcess(const SshServerProcess&) = delete;
    SshServerProcess& operator=(const SshServerProcess&) = delete;

    int Port() const { return port_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }
    /// The host key's fingerprint as OpenSSH's ssh-keygen shows it
    /// ("SHA256:...").
    const std::string& HostKeyFingerprint() const { return fingerprint_; }
    /// The host key's length in bits, as ssh-keygen counts it.
    int HostKeyBits() const { return keyBits_; }
    /// The base64 part of the host's public key line.
    const std::string& HostPublicKey() const { return publicKey_; }
    /// A newly generated Ed25519 public key (base64 part) that is not the
    /// host's.
    std::string OtherPublicKey();
    /// What sshd has logged so far, for failure messages.
    std::string Log() const;

private:
    void Start();
    void Stop();
    void WaitUntilListening();

    TempDir dir_;
    std::string user_ = kUser;
    std::string password_;
    std::string fingerprint_;
    std::string publicKey_;
    int keyBits_ = 0;
    int port_ = 0;
    pid_t pid_ = -1;
    int otherKeys_ = 0;
};

}  // namespace stilbrook::test
