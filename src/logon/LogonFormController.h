#pragma once

#include <functional>
#include <string>
#include <vector>

#include "logon/FormUseMode.h"

namespace stilbrook {

class TButtonControl;
class TCheckControl;
class TComboControl;
class TFormControls;
class TLabelControl;
class TLogonOption;
class TSpinControl;
class TTextControl;

/// What every logon form does with its controls: the recent logons kept in
/// the settings store, the connect button and its status caption, the
/// database drop-down that lists the server's databases, and the use modes.
/// A kind's form adds how its fields map to its options and how it opens
/// its connection.
class TLogonFormController {
public:
    static constexpr const char* kNotConnected = "Not Connected.";
    static constexpr const char* kConnected = "Connected.";
    static constexpr const char* kCannotConnect = "Cannot Connect.";

    /// `role` names the last-logon value: "Last" + role + "Server".
    TLogonFormController(TFormControls& form, TLogonOption& options, std::string role);
    virtual ~TLogonFormController();
    TLogonFormController(const TLogonFormController&) = delete;
    TLogonFormController& operator=(const TLogonFormController&) = delete;

    /// Finds the controls, hooks their events and shows the last logon
    /// (or the first saved one).
    void Bind();
    void SetUseMode(TFormUseMode mode);
    TFormUseMode UseMode() const { return mode_; }

    /// "Connected." (green) when the connection answers, else "Not Connected.".
    void RefreshStatus();
    /// The Connect button: fields into the options, options into the
    /// connection, open; saves the logon when it connected. Raises the
    /// server's message after showing "Cannot Connect.".
    void Connect();
    /// The database drop-down: lists the server's databases when the typed
    /// text changed since the last listing (or nothing was listed yet).
    void ListDatabases();
    /// Shows a saved logon's options.
    void ShowSavedLogon(const std::string& displayName);

    virtual bool IsConnected() = 0;
    /// The help page of this kind, e.g. "mssql_logon.html".
    virtual std::string HelpPage() const = 0;

    /// The single-logon window closes after a successful connect.
    std::function<void()> OnClose;
    /// The Help button asks for this kind's help page.
    std::function<void(const std::string& page)> OnHelp;

protected:
    TFormControls& Form() { return form_; }
    TLogonOption& Options() { return options_; }

    /// Options into the kind's own controls and back.
    virtual void BindFields() = 0;
    virtual void ShowFields() = 0;
    virtual void ReadFields() = 0;
    /// Options into the connection, then open it; raises on failure.
    virtual void OpenConnection() = 0;
    /// Opens the server for listing, lists its databases, closes it.
    virtual std::vector<std::string> ServerDatabases() = 0;
    /// The name the logon is saved under.
    virtual std::string DisplayName() = 0;
    /// After a successful interactive connect.
    virtual void Connected() {}

    /// The fields every kind has.
    TComboControl* Recent = nullptr;
    TTextControl* Server = nullptr;
    TSpinControl* Port = nullptr;
    TTextControl* Username = nullptr;
    TTextControl* Password = nullptr;
    TCheckControl* SavePassword = nullptr;
    TComboControl* Database = nullptr;

private:
    void FillRecent();
    void SetStatus(const std::string& text, bool good);
    void ConnectChecked();

    TFormControls& form_;
    TLogonOption& options_;
    std::string role_;
    TFormUseMode mode_ = TFormUseMode::fumMultiLogon;
    TButtonControl* connect_ = nullptr;
    TButtonControl* help_ = nullptr;
    TLabelControl* status_ = nullptr;
    bool listed_ = false;
    std::string listedText_;
};

}  // namespace stilbrook
