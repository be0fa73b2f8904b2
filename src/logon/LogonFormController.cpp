#include "logon/LogonFormController.h"

#include <algorithm>
#include <exception>

#include "platform/Exceptions.h"
#include "base/LogonOption.h"
#include "controls/ButtonControl.h"
#include "controls/CheckControl.h"
#include "controls/ComboControl.h"
#include "controls/FormControls.h"
#include "controls/LabelControl.h"
#include "controls/SpinControl.h"
#include "controls/TextControl.h"

namespace stilbrook {

namespace {

/// The busy cursor for as long as a connect or a listing takes.
class TBusyForm {
public:
    explicit TBusyForm(TFormControls& form) : form_(form) { form_.SetBusy(true); }
    ~TBusyForm() { form_.SetBusy(false); }
    TBusyForm(const TBusyForm&) = delete;
    TBusyForm& operator=(const TBusyForm&) = delete;

private:
    TFormControls& form_;
};

}  // namespace

TLogonFormController::TLogonFormController(TFormControls& form, TLogonOption& options, std::string role)
    : form_(form), options_(options), role_(std::move(role)) {}

TLogonFormController::~TLogonFormController() = default;

void TLogonFormController::Bind() {
    Recent = &form_.Required<TComboControl>("cbbRecentDatabases");
    Server = &form_.Required<TTextControl>("edServer");
    Port = &form_.Required<TSpinControl>("edtPort");
    Username = &form_.Required<TTextControl>("edUsername");
    Password = &form_.Required<TTextControl>("edPassword");
    SavePassword = &form_.Required<TCheckControl>("chkSavePassword");
    Database = &form_.Required<TComboControl>("cbbDatabase");
    connect_ = &form_.Required<TButtonControl>("btnConnect");
    help_ = form_.Optional<TButtonControl>("btnHelp");
    status_ = &form_.Required<TLabelControl>("lblConnect");
    BindFields();
    Recent->OnChange = [this] { ShowSavedLogon(Recent->Text()); };
    Database->OnDropDown = [this] { ListDatabases(); };
    connect_->OnChange = [this] { Connect(); };
    if (help_ != nullptr) {
        help_->OnChange = [this] {
            if (OnHelp) OnHelp(HelpPage());
        };
    }
    SetUseMode(mode_);
    FillRecent();
}

void TLogonFormController::FillRecent() {
    const std::string key = options_.GetRegistryKey();
    std::vector<std::string> saved = TLogonOption::RecentLogons(key);
    Recent->SetItems(saved);
    if (saved.empty()) {
        Server->SetText("localhost");
        return;
    }
    auto last = std::find(saved.begin(), saved.end(), TLogonOption::LastLogon(key, role_));
    int index = last == saved.end() ? 0 : static_cast<int>(last - saved.begin());
    Recent->SetItemIndex(index);
    ShowSavedLogon(saved[index]);
}

void TLogonFormController::ShowSavedLogon(const std::string& displayName) {
    if (displayName.empty()) return;
    options_.LoadFromRegistry(displayName);
    ShowFields();
}

void TLogonFormController::SetUseMode(TFormUseMode mode) {
    mode_ = mode;
    bool switching = mode == TFormUseMode::fumSwitchLogon;
    connect_->SetVisible(!switching);
    if (help_ != nullptr) help_->SetVisible(!switching);
    status_->SetVisible(!switching);
    switch (mode) {
        case TFormUseMode::fumConfig:
            connect_->SetCaption("Test Connection");
            status_->SetText("");
            break;
        case TFormUseMode::fumSingleLogon:
            form_.SetCaption("Logon - Stilbrook");
            break;
        case TFormUseMode::fumMultiLogon:
            connect_->SetCaption("Connect");
            status_->SetText(kNotConnected);
            break;
        case TFormUseMode::fumSwitchLogon:
            break;
    }
}

void TLogonFormController::RefreshStatus() {
    if (IsConnected()) {
        SetStatus(kConnected, true);
    } else {
        status_->SetText(kNotConnected);
        status_->SetColor(TLabelColor::Normal);
    }
}

void TLogonFormController::SetStatus(const std::string& text, bool good) {
    status_->SetText(text);
    status_->SetColor(good ? TLabelColor::Good : TLabelColor::Bad);
}

void TLogonFormController::Connect() {
    if (Server->Text().find_first_not_of(" \t") == std::string::npos) {
        form_.ShowMessage("Please input Server.");
        Server->SetFocus();
        return;
    }
    status_->SetText("Connecting ...");
    status_->SetColor(TLabelColor::Normal);
    ConnectChecked();
    // Connected whatever becomes of the saving below: the caption says so first.
    SetStatus(mode_ == TFormUseMode::fumConfig ? "Successful!" : kConnected, true);
    const std::string name = DisplayName();
    options_.SaveToRegistry(name);
    TLogonOption::SetLastLogon(options_.GetRegistryKey(), role_, name);
    Connected();
    if (mode_ == TFormUseMode::fumSingleLogon && OnClose) OnClose();
}

void TLogonFormController::ConnectChecked() {
    TBusyForm busy(form_);
    try {
        ReadFields();
        OpenConnection();
        // A connection that opened but does not answer is no logon.
        if (!IsConnected()) throw EStilbrook("The server does not answer.");
    } catch (const std::exception&) {
        SetStatus(kCannotConnect, false);
        throw;
    }
}

void TLogonFormController::ListDatabases() {
    const std::string typed = Database->Text();
    if (listed_ && typed == listedText_) return;
    ReadFields();
    if (!options_.Validate()) {
        form_.ShowMessage(options_.ErrorMessage);
        return;
    }
    std::vector<std::string> databases;
    {
        TBusyForm busy(form_);
        try {
            databases = ServerDatabases();
        } catch (const std::exception& error) {
            RefreshStatus();
            form_.ShowMessage(error.what());
            return;
        }
    }
    RefreshStatus();
    Database->SetItems(databases);
    int index = Database->IndexOf(typed);
    if (index < 0 && !databases.empty()) index = 0;
    Database->SetItemIndex(index);
    if (index < 0) Database->SetText(typed);
    listed_ = true;
    listedText_ = Database->Text();
}

}  // namespace stilbrook
