#pragma once

#include <functional>
#include <string>

namespace stilbrook {

/// The SSH tunnel a database logon can go through: it forwards a local port
/// on 127.0.0.1 to a port on the SSH host. Failures raise with a message for
/// the user.
class TDBTunnel {
public:
    virtual ~TDBTunnel() = default;

    /// Asked whether to trust a server key that the known-hosts file does
    /// not hold, with the question to show; true stores the key and goes
    /// on. The graphical run installs a dialog here. Without one (the
    /// command-line run, where nobody can answer) an unknown key fails the
    /// opening with a message that shows the key's fingerprint.
    std::function<bool(const std::string& question)> ConfirmUnknownHost;

    /// Connects to the SSH host, starts forwarding to `destinationPort` on it
    /// and returns the local port to connect to.
    virtual int Open(const std::string& host, int port, const std::string& user, const std::string& password,
                     int destinationPort) = 0;
    /// Stops forwarding and disconnects; does nothing when not open.
    virtual void Close() = 0;
};

}  // namespace stilbrook
