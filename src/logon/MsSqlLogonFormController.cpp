#include "logon/MsSqlLogonFormController.h"

#include "log/Log.h"
#include "log/Logger.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/MsSqlDBLogonOption.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniDBDictionary.h"
#include "controls/CheckControl.h"
#include "controls/ComboControl.h"
#include "controls/FormControls.h"
#include "controls/SpinControl.h"
#include "controls/TextControl.h"

namespace stilbrook {

TMsSqlLogonFormController::TMsSqlLogonFormController(TFormControls& form, TDBLogon& logon,
                                                     TUniDBDictionary& dictionary)
    : TLogonFormController(form, logon.Options(), ""), logon_(logon), dictionary_(dictionary) {}

TMsSqlDBLogonOption& TMsSqlLogonFormController::MsSqlOptions() {
    return dynamic_cast<TMsSqlDBLogonOption&>(Options());
}

bool TMsSqlLogonFormController::IsConnected() { return logon_.Connection().Connected(); }

void TMsSqlLogonFormController::BindFields() {
    authentication_ = &Form().Required<TComboControl>("cbbAuthentication");
    authentication_->SetItems({TMsSqlDBLogonOption::kWindowsAuthentication,
                               TMsSqlDBLogonOption::kServerAuthentication});
    authentication_->SetItemIndex(0);
    authentication_->OnChange = [this] { EnableAccount(); };
    Server->SetText("127.0.0.1");
    Port->SetValue(1433);
    Database->SetItems({"master"});
    Database->SetText("master");
    useSSH_ = Form().Optional<TCheckControl>("chkUseSSH");
    if (useSSH_ != nullptr) {
        sshHost_ = &Form().Required<TTextControl>("edSSHHost");
        sshPort_ = &Form().Required<TSpinControl>("edtSSHPort");
        sshUser_ = &Form().Required<TTextControl>("edSSHUserName");
        sshPassword_ = &Form().Required<TTextControl>("edSSHPassword");
        sshSavePassword_ = &Form().Required<TCheckControl>("chkSSHSavePassword");
        sshPort_->SetValue(22);
        useSSH_->OnChange = [this] { EnableTunnel(); };
        if (TDBTunnel* tunnel = logon_.Tunnel()) {
            tunnel->ConfirmUnknownHost = [this](const std::string& question) {
                return Form().Confirm(question);
            };
        }
    }
    EnableAccount();
    EnableTunnel();
}

void TMsSqlLogonFormController::EnableAccount() {
    bool account = authentication_->ItemIndex() == 1;
    Username->SetEnabled(account);
    Password->SetEnabled(account);
    SavePassword->SetEnabled(account);
}

void TMsSqlLogonFormController::EnableTunnel() {
    if (useSSH_ == nullptr) return;
    bool on = useSSH_->Checked();
    for (TControl* control : std::initializer_list<TControl*>{sshHost_, sshPort_, sshUser_, sshPassword_,
                                                               sshSavePassword_}) {
        control->SetEnabled(on);
    }
}

void TMsSqlLogonFormController::ShowFields() {
    const TMsSqlDBLogonOption& options = MsSqlOptions();
    Server->SetText(options.Server);
    Port->SetValue(options.PortNumber());
    authentication_->SetItemIndex(options.UsesServerAuthentication() ? 1 : 0);
    Username->SetText(options.Username);
    Password->SetText(options.Password);
    SavePassword->SetChecked(options.SavePassword);
    Database->SetText(options.Database);
    EnableAccount();
    ShowTunnel();
}

void TMsSqlLogonFormController::ShowTunnel() {
    if (useSSH_ == nullptr) return;
    const TMsSqlDBLogonOption& options = MsSqlOptions();
    useSSH_->SetChecked(options.UseSSH);
    sshHost_->SetText(options.SSHOption.SSHHost);
    sshPort_->SetValue(options.SSHOption.SSHPort);
    sshUser_->SetText(options.SSHOption.SSHUserName);
    sshPassword_->SetText(options.SSHOption.SSHPassword);
    sshSavePassword_->SetChecked(options.SSHOption.SSHSavePassword);
    EnableTunnel();
}

void TMsSqlLogonFormController::ReadFields() {
    TMsSqlDBLogonOption& options = MsSqlOptions();
    options.Server = Trim(Server->Text());
    options.Port = std::to_string(Port->Value());
    options.Authentication = authentication_->Text();
    options.Username = Trim(Username->Text());
    options.Password = Password->Text();
    options.SavePassword = SavePassword->Checked();
    options.Database = Trim(Database->Text());
    ReadTunnel();
}

void TMsSqlLogonFormController::ReadTunnel() {
    if (useSSH_ == nullptr) return;
    TMsSqlDBLogonOption& options = MsSqlOptions();
    options.UseSSH = useSSH_->Checked();
    options.SSHOption.SSHHost = Trim(sshHost_->Text());
    options.SSHOption.SSHPort = static_cast<int>(sshPort_->Value());
    options.SSHOption.SSHUserName = Trim(sshUser_->Text());
    options.SSHOption.SSHPassword = sshPassword_->Text();
    options.SSHOption.SSHSavePassword = sshSavePassword_->Checked();
}

void TMsSqlLogonFormController::OpenConnection() { logon_.LogonFromOptions(); }

std::vector<std::string> TMsSqlLogonFormController::ServerDatabases() {
    logon_.ConnectWithoutDatabase();
    std::vector<std::string> databases;
    try {
        databases = dictionary_.GetDatabases();
    } catch (...) {
        logon_.Disconnect();
        throw;
    }
    logon_.Disconnect();
    return databases;
}

std::string TMsSqlLogonFormController::DisplayName() { return MsSqlOptions().GetDisplayName(); }

void TMsSqlLogonFormController::Connected() { TLog::GetLogger().Debug(Options().GetDescription()); }

}  // namespace stilbrook
