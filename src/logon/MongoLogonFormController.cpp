#include "logon/MongoLogonFormController.h"

#include "mongo/MongoDictionary.h"
#include "mongo/MongoLogon.h"
#include "platform/TextUtil.h"
#include "controls/CheckControl.h"
#include "controls/ComboControl.h"
#include "controls/SpinControl.h"
#include "controls/TextControl.h"

namespace stilbrook {

TMongoLogonFormController::TMongoLogonFormController(TFormControls& form, TMongoLogon& logon)
    : TLogonFormController(form, logon.Options(), "Dest"), logon_(logon) {}

bool TMongoLogonFormController::IsConnected() { return logon_.IsConnected(); }

void TMongoLogonFormController::BindFields() {
    Server->SetText("localhost");
    Port->SetValue(TMongoLogonOption::kDefaultPort);
    Database->SetText("test");
}

void TMongoLogonFormController::ShowFields() {
    const TMongoLogonOption& options = logon_.Options();
    Server->SetText(options.Host);
    Port->SetValue(options.Port);
    Username->SetText(options.Username);
    Password->SetText(options.Password);
    SavePassword->SetChecked(options.SavePassword);
    Database->SetText(options.Database);
}

void TMongoLogonFormController::ReadFields() {
    TMongoLogonOption& options = logon_.Options();
    options.Host = Trim(Server->Text());
    options.Port = static_cast<int>(Port->Value());
    options.Username = Trim(Username->Text());
    options.Password = Password->Text();
    options.SavePassword = SavePassword->Checked();
    options.Database = Trim(Database->Text());
}

void TMongoLogonFormController::OpenConnection() {
    logon_.ApplyOptions();
    logon_.Connection().Open();
}

std::vector<std::string> TMongoLogonFormController::ServerDatabases() {
    // Listing runs against "admin", where the account is authenticated;
    // the connection is closed afterwards, also one that was open before.
    TMongoConnection& connection = logon_.Connection();
    logon_.ApplyOptions();
    connection.Database = "admin";
    std::vector<std::string> databases;
    try {
        connection.Open();
        TMongoDictionary admin(&connection);
        databases = admin.GetDatabases();
    } catch (...) {
        connection.Close();
        throw;
    }
    connection.Close();
    return databases;
}

std::string TMongoLogonFormController::DisplayName() { return logon_.Options().GetDisplayName(); }

}  // namespace stilbrook
