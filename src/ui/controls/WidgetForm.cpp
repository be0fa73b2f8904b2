#include "ui/controls/WidgetForm.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/controls/QtButtonControl.h"
#include "ui/controls/QtCheckControl.h"
#include "ui/controls/QtCheckListControl.h"
#include "ui/controls/QtCodeEditorControl.h"
#include "ui/controls/QtComboControl.h"
#include "ui/controls/QtGridControl.h"
#include "ui/controls/QtLabelControl.h"
#include "ui/controls/QtLineEditControl.h"
#include "ui/controls/QtMemoControl.h"
#include "ui/controls/QtProgressBarControl.h"
#include "ui/controls/QtRadioGroupControl.h"
#include "ui/controls/QtSpinControl.h"
#include "ui/controls/QtTreeControl.h"

namespace stilbrook {

TWidgetForm::TWidgetForm(QWidget* root) : root_(root) {}

TWidgetForm::~TWidgetForm() { SetBusy(false); }

std::string TWidgetForm::FormName() const { return root_ ? ToStdString(root_->objectName()) : std::string(); }

TControl* TWidgetForm::FindControl(const std::string& name) {
    auto found = controls_.find(name);
    if (found != controls_.end()) return found->second.get();
    if (!root_) return nullptr;
    QWidget* widget = root_->findChild<QWidget*>(ToQString(name));
    if (widget == nullptr) return nullptr;
    std::unique_ptr<TControl> control = Wrap(widget);
    TControl* wrapped = control.get();
    if (wrapped != nullptr) controls_[name] = std::move(control);
    return wrapped;
}

std::unique_ptr<TControl> TWidgetForm::Wrap(QWidget* widget) {
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return std::make_unique<TQtComboControl>(combo);
    if (auto* check = qobject_cast<QCheckBox*>(widget)) return std::make_unique<TQtCheckControl>(check);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return std::make_unique<TQtButtonControl>(button);
    if (auto* label = qobject_cast<QLabel*>(widget)) return std::make_unique<TQtLabelControl>(label);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return std::make_unique<TQtLineEditControl>(edit);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return std::make_unique<TQtMemoControl>(memo);
    if (auto* editor = qobject_cast<QsciScintilla*>(widget)) return std::make_unique<TQtCodeEditorControl>(editor);
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) return std::make_unique<TQtSpinControl>(spin);
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) return std::make_unique<TQtProgressBarControl>(bar);
    if (auto* grid = qobject_cast<QTableWidget*>(widget)) return std::make_unique<TQtGridControl>(grid);
    if (auto* tree = qobject_cast<QTreeWidget*>(widget)) return std::make_unique<TQtTreeControl>(tree);
    if (auto* list = qobject_cast<QListWidget*>(widget)) return std::make_unique<TQtCheckListControl>(list);
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return std::make_unique<TQtRadioGroupControl>(group);
    return nullptr;
}

void TWidgetForm::ShowMessage(const std::string& text) {
    QMessageBox::information(root_ ? root_->window() : nullptr, QStringLiteral("Stilbrook"), ToQString(text));
}

}  // namespace stilbrook

namespace stilbrook {

void TWidgetForm::SetCaption(const std::string& caption) {
    if (root_) root_->setWindowTitle(ToQString(caption));
}

bool TWidgetForm::Confirm(const std::string& question) {
    auto answer = QMessageBox::question(root_ ? root_->window() : nullptr, QStringLiteral("Stilbrook"),
                                        ToQString(question), QMessageBox::Ok | QMessageBox::Cancel,
                                        QMessageBox::Cancel);
    return answer == QMessageBox::Ok;
}

void TWidgetForm::SetBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace stilbrook
