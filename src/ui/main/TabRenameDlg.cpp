/*
 * Asks for a tab's new name in a small modal dialog laid out in code; the constructor makes the
 * controls once and Ask() refills them on each call.
 */
#include "ui/main/TabRenameDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace stilbrook {

TTabRenameDlg::TTabRenameDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TTabRenameDlg"));
    setWindowTitle(QStringLiteral("Rename Tab Name"));
    setMinimumWidth(380);
    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    current_ = new QLabel(this);
    current_->setObjectName(QStringLiteral("lblCurrentName"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("edtNewName"));
    fields->addRow(QStringLiteral("Current Tab name: "), current_);
    fields->addRow(QStringLiteral("New Tab name: "), name_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
}

// The edit starts with the current name selected, so typing replaces it and a plain OK returns it
// trimmed. Cancelling and entering only blanks give the same empty text, so a caller cannot tell
// them apart.
QString TTabRenameDlg::Ask(const QString& current) {
    current_->setText(current);
    name_->setText(current);
    name_->selectAll();
    name_->setFocus();
    if (exec() != QDialog::Accepted) return {};
    return name_->text().trimmed();
}

}  // namespace stilbrook
