#include "ui/logon/MsSqlLogonForm.h"

#include "logon/MsSqlLogonFormController.h"
#include "ui_MsSqlLogonForm.h"

namespace stilbrook {

TMsSqlLogonForm::TMsSqlLogonForm(TDBLogon& logon, TUniDBDictionary& dictionary, QWidget* parent)
    : TLogonFormWidget(parent), ui_(std::make_unique<Ui::TMsSqlLogonForm>()) {
    ui_->setupUi(this);
    Bind([&](TFormControls& form) {
        return std::make_unique<TMsSqlLogonFormController>(form, logon, dictionary);
    });
}

TMsSqlLogonForm::~TMsSqlLogonForm() = default;

}  // namespace stilbrook
