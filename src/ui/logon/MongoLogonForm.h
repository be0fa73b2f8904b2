#pragma once

#include <memory>

#include "ui/logon/LogonFormWidget.h"

namespace Ui {
class TMongoLogonForm;
}

namespace stilbrook {

class TMongoLogon;

/// The MongoDB logon form; its server field also takes a whole
/// "mongodb://" connection string.
class TMongoLogonForm : public TLogonFormWidget {
public:
    explicit TMongoLogonForm(TMongoLogon& logon, QWidget* parent = nullptr);
    ~TMongoLogonForm() override;

private:
    std::unique_ptr<Ui::TMongoLogonForm> ui_;
};

}  // namespace stilbrook
