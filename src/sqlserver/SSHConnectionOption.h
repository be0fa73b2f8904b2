#pragma once

#include <string>

namespace stilbrook {

/// Where and as whom the SSH tunnel of a database logon connects.
struct TSSHConnectionOption {
    static constexpr int kDefaultPort = 22;

    std::string SSHHost;
    int SSHPort = kDefaultPort;
    std::string SSHUserName;
    bool SSHSavePassword = false;
    bool SSHPasswordEncrypted = true;
    std::string SSHPassword;
};

}  // namespace stilbrook
