#pragma once

#include "logon/LogonFormController.h"

namespace stilbrook {

class TDBLogon;
class TMsSqlDBLogonOption;
class TUniDBDictionary;

/// The SQL Server logon form: server, port, authentication (Windows
/// authentication greys the account fields), account, database, and the
/// optional SSH tunnel page.
class TMsSqlLogonFormController : public TLogonFormController {
public:
    /// `dictionary` lists the server's databases over the logon's connection.
    TMsSqlLogonFormController(TFormControls& form, TDBLogon& logon, TUniDBDictionary& dictionary);

    bool IsConnected() override;
    std::string HelpPage() const override { return "mssql_logon.html"; }

protected:
    void BindFields() override;
    void ShowFields() override;
    void ReadFields() override;
    void OpenConnection() override;
    std::vector<std::string> ServerDatabases() override;
    std::string DisplayName() override;
    void Connected() override;

private:
    TMsSqlDBLogonOption& MsSqlOptions();
    void EnableAccount();
    void EnableTunnel();
    void ShowTunnel();
    void ReadTunnel();

    TDBLogon& logon_;
    TUniDBDictionary& dictionary_;
    TComboControl* authentication_ = nullptr;
    /// The SSH page; a form without it never uses a tunnel.
    TCheckControl* useSSH_ = nullptr;
    TTextControl* sshHost_ = nullptr;
    TSpinControl* sshPort_ = nullptr;
    TTextControl* sshUser_ = nullptr;
    TTextControl* sshPassword_ = nullptr;
    TCheckControl* sshSavePassword_ = nullptr;
};

}  // namespace stilbrook
