#include "ui/logon/LogonFormWidget.h"

#include <QProcess>

#include "app/HelpFile.h"

namespace stilbrook {

TLogonFormWidget::TLogonFormWidget(QWidget* parent) : QWidget(parent) {}

TLogonFormWidget::~TLogonFormWidget() = default;

void TLogonFormWidget::Bind(const TMakeController& make) {
    form_ = std::make_unique<TWidgetForm>(this);
    controller_ = make(*form_);
    controller_->OnHelp = [](const std::string& page) { OpenHelpPage("logon/" + page); };
    controller_->OnClose = [this] { window()->close(); };
    controller_->Bind();
}

void TLogonFormWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    controller_->RefreshStatus();
}

void OpenHelpPage(const std::string& relative) {
    QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(THelpFile::Page(relative))});
}

}  // namespace stilbrook
