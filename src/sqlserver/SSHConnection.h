#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sqlserver/DBTunnel.h"

namespace stilbrook {

/// The SSH tunnel of a SQL Server logon: connects to the SSH host with
/// password authentication, checks the host's key against the product's
/// own known-hosts file, listens on 127.0.0.1 and forwards every connection
/// made there to the destination port on the SSH host (a direct-tcpip
/// channel per connection, served by one background thread).
class TSSHConnection : public TDBTunnel {
public:
    /// The first local port tried; later openings start where the last one
    /// ended up, so a tunnel reopened after a logoff keeps its port.
    static constexpr int kFirstLocalPort = 4217;
    /// How many consecutive local ports are tried before giving up.
    static constexpr int kLocalPortTries = 20;
    /// Connect and channel time-out of the SSH client.
    static constexpr long kTimeoutSeconds = 15;

    TSSHConnection();
    ~TSSHConnection() override;
    TSSHConnection(const TSSHConnection&) = delete;
    TSSHConnection& operator=(const TSSHConnection&) = delete;

    /// Connects, authenticates, binds the first free local port from
    /// `LocalPort()` on and starts forwarding it to `destinationPort` on the
    /// SSH host. Returns the local port. Raises EStilbrook on failure,
    /// leaving the tunnel closed.
    int Open(const std::string& host, int port, const std::string& user, const std::string& password,
             int destinationPort) override;
    /// Stops forwarding, closes every channel and disconnects. Problems the
    /// forwarding met on the way (a refused channel) are logged here.
    void Close() override;

    bool Active() const { return impl_ != nullptr; }

    const std::string& SSHHost() const { return host_; }
    int SSHPort() const { return port_; }
    const std::string& UserName() const { return user_; }
    const std::string& Password() const { return password_; }
    int DestinationPort() const { return destinationPort_; }
    /// While open, the port being forwarded; else the first one the next
    /// opening tries.
    int LocalPort() const { return localPort_; }
    void SetLocalPort(int port) { localPort_ = port; }

    /// Where accepted host keys are kept: "known_hosts" in the product's
    /// data folder.
    static std::string KnownHostsFile();

private:
    class TForwarder;

    std::string host_;
    int port_ = 22;
    std::string user_;
    std::string password_;
    int destinationPort_ = 0;
    int localPort_ = kFirstLocalPort;
    std::unique_ptr<TForwarder> impl_;
};

}  // namespace stilbrook
