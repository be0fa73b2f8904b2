#include "ui/logon/MongoLogonForm.h"

#include "logon/MongoLogonFormController.h"
#include "ui_MongoLogonForm.h"

namespace stilbrook {

TMongoLogonForm::TMongoLogonForm(TMongoLogon& logon, QWidget* parent)
    : TLogonFormWidget(parent), ui_(std::make_unique<Ui::TMongoLogonForm>()) {
    ui_->setupUi(this);
    ui_->edServer->setPlaceholderText(QStringLiteral("host name, address or mongodb:// connection string"));
    ui_->edServer->setToolTip(ui_->edServer->placeholderText());
    Bind([&](TFormControls& form) { return std::make_unique<TMongoLogonFormController>(form, logon); });
}

TMongoLogonForm::~TMongoLogonForm() = default;

}  // namespace stilbrook
