#include "ui/logon/PellucorLogonForm.h"

#include <QMessageBox>

#include "logon/PellucorLogonCheck.h"
#include "mongo/MongoObjectFactory.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/DBLogonOption.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniDBDictionary.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "ui/logon/MongoLogonForm.h"
#include "ui/logon/MsSqlLogonForm.h"
#include "ui_PellucorLogonForm.h"

namespace stilbrook {

TPellucorLogonForm::TPellucorLogonForm(TUniDBObjectFactory& source, TMongoObjectFactory& target, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TPellucorLogonForm>()), source_(source), target_(target) {
    ui_->setupUi(this);
    auto& dictionary = dynamic_cast<TUniDBDictionary&>(source.Dictionary());
    sourceForm_ = new TMsSqlLogonForm(source.Logon(), dictionary, ui_->tsSource);
    targetForm_ = new TMongoLogonForm(target.Logon(), ui_->tsDest);
    for (TLogonFormWidget* form : {static_cast<TLogonFormWidget*>(sourceForm_),
                                   static_cast<TLogonFormWidget*>(targetForm_)}) {
        form->SetUseMode(TFormUseMode::fumMultiLogon);
        form->parentWidget()->layout()->addWidget(form);
    }
    const QString provider = QString::fromStdString(source.Logon().Options().GetProviderName());
    ui_->pgcDB->setTabText(0, provider + QStringLiteral(" (Source)"));
    ui_->pgcDB->setTabText(1, QStringLiteral("Mongo (Target)"));
    connect(ui_->btConnect, &QPushButton::clicked, this, [this] { Ok(); });
    connect(ui_->btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->btnHelp, &QPushButton::clicked, this, [this] { Help(); });
}

TPellucorLogonForm::~TPellucorLogonForm() = default;

void TPellucorLogonForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    sourceForm_->Controller().RefreshStatus();
    targetForm_->Controller().RefreshStatus();
}

bool TPellucorLogonForm::Execute() {
    exec();
    return BothConnected();
}

bool TPellucorLogonForm::BothConnected() {
    return source_.Logon().Connection().Connected() && target_.Connection().IsConnected();
}

void TPellucorLogonForm::Ok() {
    auto problem = TPellucorLogonCheck::Check(source_.Logon().Connection().Connected(),
                                              target_.Connection().IsConnected(),
                                              source_.Logon().Options().GetProviderName());
    if (problem.Tab < 0) {
        accept();
        return;
    }
    ui_->pgcDB->setCurrentIndex(problem.Tab);
    QMessageBox::information(this, windowTitle(), QString::fromStdString(problem.Message));
}

void TPellucorLogonForm::Help() {
    TLogonFormWidget* form = ui_->pgcDB->currentIndex() == 0 ? static_cast<TLogonFormWidget*>(sourceForm_)
                                                              : static_cast<TLogonFormWidget*>(targetForm_);
    OpenHelpPage("logon/" + form->Controller().HelpPage());
}

}  // namespace stilbrook
