#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sqlserver/DBTunnel.h"

namespace stilbrook {

class TDBLogonOption;
class TParamList;
class TUniConnection;

/// Owns the source connection, its logon options and the optional SSH
/// tunnel, and logs on from a session file section or from command-line
/// values.
class TDBLogon {
public:
    /// `kind` is the database kind ("MsSql"); the options class is found by
    /// name. `tunnel` (may be null) carries logons whose options ask for SSH.
    TDBLogon(const std::string& kind, std::unique_ptr<TDBTunnel> tunnel);
    ~TDBLogon();

    TUniConnection& Connection() { return *connection_; }
    TDBLogonOption& Options() { return *options_; }
    void SetTunnel(std::unique_ptr<TDBTunnel> tunnel);

    /// Receives the message of a failed `EnsureConnected` (the graphical
    /// run shows it in a message box); without one it is logged.
    std::function<void(const std::string& message)> OnError;

    /// Loads the options from a session file section and connects, through
    /// the tunnel when the options say so. Raises "Can not via ini login
    /// database <db>. [At SSH connect: ]<message>" on failure.
    bool LogonFromIni(const std::string& fileName, const std::string& section);
    /// The same from command-line values, without a tunnel; raises "Can not
    /// via cmd login database <db>. <message>".
    bool LogonFromParams(const TParamList& params);
    /// Connects with the options as they stand (the logon form filled
    /// them), through the tunnel when they ask for SSH. Raises the server's
    /// or the tunnel's own message on failure, leaving everything closed.
    bool LogonFromOptions();
    /// Connects to the server of the options without a database (the logon
    /// form lists the server's databases this way).
    void ConnectWithoutDatabase();
    /// The tunnel, or null when this logon has none.
    TDBTunnel* Tunnel() { return tunnel_.get(); }
    /// Runs the dialect's test statement; when it fails, opens the
    /// connection once. Returns whether the connection is usable.
    bool EnsureConnected();
    /// Closes the connection and the tunnel.
    void Disconnect();
    /// user@server:port:database of the live connection.
    std::string DisplayName() const;

private:
    void OpenTunnel(const std::string& failurePrefix);
    void Connect(const std::string& failurePrefix);
    bool RunsTestStatement();

    std::string kind_;
    std::unique_ptr<TUniConnection> connection_;
    std::unique_ptr<TDBLogonOption> options_;
    std::unique_ptr<TDBTunnel> tunnel_;
};

}  // namespace stilbrook
