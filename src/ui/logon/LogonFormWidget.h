#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "logon/LogonFormController.h"
#include "ui/controls/WidgetForm.h"

namespace stilbrook {

/// What both logon forms share on screen: the controls found by name, the
/// controller that holds the rules, the status refreshed whenever the form
/// is shown, and the help page opened beside the program.
class TLogonFormWidget : public QWidget {
public:
    ~TLogonFormWidget() override;

    TLogonFormController& Controller() { return *controller_; }
    void SetUseMode(TFormUseMode mode) { controller_->SetUseMode(mode); }

protected:
    explicit TLogonFormWidget(QWidget* parent);
    using TMakeController = std::function<std::unique_ptr<TLogonFormController>(TFormControls& form)>;
    /// Makes the controller over the form's controls (after setupUi) and binds it.
    void Bind(const TMakeController& make);

    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TWidgetForm> form_;
    std::unique_ptr<TLogonFormController> controller_;
};

/// Opens a help page beside the program with the desktop's browser.
void OpenHelpPage(const std::string& relative);

}  // namespace stilbrook
