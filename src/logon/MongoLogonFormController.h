#pragma once

#include "logon/LogonFormController.h"

namespace stilbrook {

class TMongoLogon;
class TMongoLogonOption;

/// The MongoDB logon form: host (or a whole connection string), port,
/// account and database. Its last logon is kept as "LastDestServer".
class TMongoLogonFormController : public TLogonFormController {
public:
    TMongoLogonFormController(TFormControls& form, TMongoLogon& logon);

    bool IsConnected() override;
    std::string HelpPage() const override { return "mongo_logon.html"; }

protected:
    void BindFields() override;
    void ShowFields() override;
    void ReadFields() override;
    void OpenConnection() override;
    std::vector<std::string> ServerDatabases() override;
    std::string DisplayName() override;

private:
    TMongoLogon& logon_;
};

}  // namespace stilbrook
