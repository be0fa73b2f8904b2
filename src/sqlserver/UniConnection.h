#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sqlserver/DBConnection.h"

namespace stilbrook {

class TUniQuery;

/// The SQL Server connection over ODBC (FreeTDS by default; the driver and
/// its extra attributes come from "config.ini", section "MsSql"). It opens
/// with the properties below; a failure raises `EUniError` with the server's
/// message.
///
/// SQL Server runs one statement at a time per session, and a forward-only
/// reader keeps its statement busy until its rows are read. So that a count
/// or a catalogue question can run while a reader is open, a statement that
/// finds the session busy gets a further session opened with the same
/// properties (session-scoped state such as #temp tables is not shared).
class TUniConnection : public TDBConnection {
public:
    static constexpr const char* kServerAuthentication = "auServer";
    static constexpr const char* kWindowsAuthentication = "auWindows";

    std::string Server;
    int Port = 1433;
    std::string Database;
    std::string Username;
    std::string Password;
    /// "auServer" (user name and password) or "auWindows" (the account of
    /// the running user, through the driver's integrated login).
    std::string Authentication = kServerAuthentication;
    /// The ODBC driver (a library path or a registered name) and further
    /// "key=value;..." attributes; taken from the settings at creation.
    std::string Driver;
    std::string DriverAttributes;
    /// Seconds a logon waits for the server's answer; from the settings.
    int LoginTimeout;
    /// Seconds a statement waits for the server to answer before it fails
    /// (0: for ever); from the settings.
    int QueryTimeout;

    TUniConnection();
    ~TUniConnection() override;
    TUniConnection(const TUniConnection&) = delete;
    TUniConnection& operator=(const TUniConnection&) = delete;

    void Connect();
    /// Closes every session; open queries are closed first.
    void Disconnect();
    bool Connected() const;
    /// Whether the driver knows a session of this connection to be dead
    /// (its link to the server failed): only logging on again helps.
    bool LinkLost() const;

    /// The ODBC connection string for the current properties, every value
    /// braced where it could otherwise end or start an attribute.
    std::string ConnectionString() const;

    bool IsConnected() const override { return Connected(); }
    std::string ProviderName() const override { return "SQL Server"; }
    std::string DatabaseName() const override { return Database; }
    /// Runs `sql` in a fresh session (see `ResetIdleSessions`) and describes
    /// the columns of its first result.
    std::vector<TFieldDef> FetchFieldDefs(const std::string& sql) override;
    /// Closes every session no query holds; each opens again when a query
    /// next needs it. A batch run before (its #temp tables, its SET options)
    /// then cannot reach the next statement, so a batch can be run again.
    void ResetIdleSessions();

    class TImpl;
    /// The client layer's own view of the sessions (used by queries).
    TImpl& Impl() { return *impl_; }

private:
    std::unique_ptr<TImpl> impl_;
};

}  // namespace stilbrook
