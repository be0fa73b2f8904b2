/*
 * Shows a block of text in a fixed-width font in a modal dialog whose copy button puts the whole
 * text on the clipboard; Execute returns once the dialog is closed.
 */
#include "ui/main/PellucorInfoDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>

#include "ui_PellucorInfoDlg.h"

namespace stilbrook {

TPellucorInfoDlg::TPellucorInfoDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TPellucorInfoDlg>()) {
    ui_->setupUi(this);
    ui_->memInfo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->btnCopy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(ui_->memInfo->toPlainText()); });
}

TPellucorInfoDlg::~TPellucorInfoDlg() = default;

QString TPellucorInfoDlg::Text() const { return ui_->memInfo->toPlainText(); }

void TPellucorInfoDlg::Execute(const std::string& info) {
    ui_->memInfo->clear();
    QString text = QString::fromStdString(info);
    // Turns each CR LF pair into a single newline, so two lines joined by a pair stay two lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ui_->memInfo->setPlainText(text);
    exec();
}

}  // namespace stilbrook
