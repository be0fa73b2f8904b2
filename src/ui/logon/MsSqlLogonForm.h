#pragma once

#include <memory>

#include "ui/logon/LogonFormWidget.h"

namespace Ui {
class TMsSqlLogonForm;
}

namespace stilbrook {

class TDBLogon;
class TUniDBDictionary;

/// The SQL Server logon form, with its SSH tunnel page; embedded in the
/// two-server logon dialog.
class TMsSqlLogonForm : public TLogonFormWidget {
public:
    TMsSqlLogonForm(TDBLogon& logon, TUniDBDictionary& dictionary, QWidget* parent = nullptr);
    ~TMsSqlLogonForm() override;

private:
    std::unique_ptr<Ui::TMsSqlLogonForm> ui_;
};

}  // namespace stilbrook
