#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

#include "controls/FormControls.h"

namespace stilbrook {

/// The controls of a Qt form, found by object name and wrapped for the
/// wizard's views; messages are shown in a message box over the form.
class TWidgetForm : public TFormControls {
public:
    /// The form's name is the root widget's object name.
    explicit TWidgetForm(QWidget* root);
    ~TWidgetForm() override;

    std::string FormName() const override;
    TControl* FindControl(const std::string& name) override;
    void ShowMessage(const std::string& text) override;
    void SetCaption(const std::string& caption) override;
    bool Confirm(const std::string& question) override;
    void SetBusy(bool busy) override;

private:
    static std::unique_ptr<TControl> Wrap(QWidget* widget);

    QPointer<QWidget> root_;
    bool busy_ = false;
    std::map<std::string, std::unique_ptr<TControl>> controls_;
};

}  // namespace stilbrook
