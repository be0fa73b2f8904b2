/*
 * Shows an error message in a modal dialog and can write it to a single HTML file with the end of
 * the log and a picture of the window. ShowReport gathers the picture and the log and runs the
 * dialog; the constructor keeps copies, so a report saved later still describes the moment of the
 * error. Saving goes from AskAndSave through SaveReport to ReportHtml, and a write failure comes
 * back as an exception that AskAndSave shows.
 */
#include "ui/main/ExceptionReportDlg.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "Version.h"
#include "app/ProductLinks.h"
#include "log/MemoryLogAppender.h"
#include "platform/FileIo.h"

namespace stilbrook {

namespace {

// Message and log are plain text set into HTML; escaping turns "<" into "&lt;", so they can't
// break the page.
QString Escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

// Takes the first visible QMainWindow. Without one it falls back to the active window, which may
// be null, so callers must test the result.
QWidget* MainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget) != nullptr && widget->isVisible()) return widget;
    }
    return QApplication::activeWindow();
}

}  // namespace

TExceptionReportDlg::TExceptionReportDlg(QWidget* parent, const std::string& message, const std::string& log,
                                         const QPixmap& screen)
    : QDialog(parent), message_(message), screen_(screen) {
    // Keeps the last 65536 characters: from a log of 70000 the copy starts at 4464, which may be
    // in the middle of a line.
    log_ = log.size() > kLogTailCharacters ? log.substr(log.size() - kLogTailCharacters) : log;
    setObjectName(QStringLiteral("TExceptionReportDlg"));
    setWindowTitle(QStringLiteral("Stilbrook - Error"));
    resize(640, 360);
    auto* heading = new QLabel(QStringLiteral("Something went wrong. The message below is also in the log."), this);
    auto* text = new QPlainTextEdit(QString::fromStdString(message), this);
    text->setObjectName(QStringLiteral("memMessage"));
    text->setReadOnly(true);
    auto* hint = new QLabel(QStringLiteral("Save a report (the message, the end of the log and a picture of the "
                                           "window) to send it to %1.")
                                .arg(QString::fromLatin1(TProductLinks::kSupportEmail)),
                            this);
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* save = buttons->addButton(QStringLiteral("Save Report..."), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("btnSaveReport"));
    // A button with the action role doesn't close the dialog, so the user can still read the
    // message after saving.
    connect(save, &QPushButton::clicked, this, [this] { AskAndSave(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(text, 1);
    layout->addWidget(hint);
    layout->addWidget(buttons);
}

std::string TExceptionReportDlg::ReportHtml() const {
    QString picture;
    // Without a picture the string stays empty and the report has no "Window" section.
    if (!screen_.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        screen_.save(&buffer, "PNG");
        // The PNG is embedded as base64 text, so the report needs no second file.
        picture = QStringLiteral("<h2>Window</h2><img alt=\"main window\" src=\"data:image/png;base64,%1\">")
                      .arg(QString::fromLatin1(png.toBase64()));
    }
    // All values go into one arg call, which replaces the markers in a single pass; a "%1" inside
    // the message or the log is therefore left as it is.
    QString html = QStringLiteral(
                       "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Stilbrook error report</title>"
                       "</head><body><h1>Stilbrook %1 error report</h1><p>%2</p><h2>Message</h2><pre>%3</pre>"
                       "<h2>End of the log</h2><pre>%4</pre>%5</body></html>\n")
                       .arg(QString::fromLatin1(kVersion), QDateTime::currentDateTime().toString(Qt::ISODate),
                            Escaped(message_), Escaped(log_), picture);
    return html.toStdString();
}

// Mode 0600 lets only the file's owner read and write it, since the log and the picture may show
// the user's data.
void TExceptionReportDlg::SaveReport(const std::string& fileName) const { WriteWholeFile(fileName, ReportHtml(), 0600); }

void TExceptionReportDlg::AskAndSave() {
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save Report"),
                                                QStringLiteral("stilbrook-error-report.html"),
                                                QStringLiteral("Error report (*.html)"));
    if (file.isEmpty()) return;
    // A failed write ends in a message here, and the dialog stays open for another try at a
    // different place.
    try {
        SaveReport(file.toStdString());
        QMessageBox::information(this, windowTitle(), QStringLiteral("Report saved to %1").arg(file));
    } catch (const std::exception& error) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(error.what()));
    }
}

void TExceptionReportDlg::ShowReport(const std::string& message) {
    QWidget* main = MainWindow();
    // Grabbed before the dialog is built; with no window found, the empty pixmap leads to a report
    // without a picture.
    QPixmap screen = main != nullptr ? main->grab() : QPixmap();
    TExceptionReportDlg dialog(main, message, DebugLog().GetText(), screen);
    dialog.exec();
}

}  // namespace stilbrook
