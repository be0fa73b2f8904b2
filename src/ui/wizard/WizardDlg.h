#pragma once

#include <QDialog>

#include "platform/Object.h"
#include "ui/controls/WidgetForm.h"
#include "wizard/WizardPage.h"

class QEventLoop;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;

namespace stilbrook {

/// The frame of every wizard page: the step list down the left, the page's
/// own controls on the right above a button bar of Back, Next (the default
/// button: Enter) and Cancel (Esc). Closing any page closes the wizard.
class TWizardDlg : public QDialog, public TObject, public TWizardPage {
public:
    /// `formName` names the form in messages about its controls.
    explicit TWizardDlg(const QString& formName);
    ~TWizardDlg() override;

    void ShowPage() override;
    void HidePage() override;
    /// Closes the page as part of closing the wizard: nothing is asked.
    void ClosePage() override;
    void ShowSteps(const std::vector<TWizardStep>& steps, std::size_t current) override;
    TFormControls& Controls() override { return form_; }
    void WaitUntilClosed() override;

    bool IsClosed() const { return closed_; }

protected:
    /// Where the page puts its own controls.
    QWidget* WorkArea() const { return workArea_; }
    QHBoxLayout* ButtonBar() const { return buttonBar_; }
    QPushButton* AddButton(const QString& name, const QString& caption);
    /// Puts a button made by the page on the bar; the page owns it.
    QPushButton* PlaceButton(QPushButton* button, const QString& name);
    /// Whether the user may close the page now (its close box, Esc).
    virtual bool CanClose() { return true; }

    void closeEvent(QCloseEvent* event) override;
    /// A held Enter repeats: only its first press is the default button's.
    void keyPressEvent(QKeyEvent* event) override;
    /// Esc closes the page, and so the wizard.
    void reject() override { close(); }

private:
    void BuildFrame();

    QListWidget* steps_ = nullptr;
    QLabel* stepComment_ = nullptr;
    QWidget* workArea_ = nullptr;
    QHBoxLayout* buttonBar_ = nullptr;
    TWidgetForm form_;
    QEventLoop* waitLoop_ = nullptr;
    bool closed_ = false;
    bool closingWizard_ = false;
};

/// A page with the ordinary button bar: Back, Next and Cancel. A wizard's
/// first page may have no Back at all.
class TNextPageDlg : public TWizardDlg {
public:
    explicit TNextPageDlg(const QString& formName, bool withBack = true);
};

}  // namespace stilbrook
