#pragma once

#include <QDialog>
#include <QPixmap>

#include <string>

class QPlainTextEdit;

namespace stilbrook {

/// Tells the user that something went wrong, with the message, and offers
/// to save a report for them to send: the message, the end of the log and a
/// picture of the main window, in one HTML file.
class TExceptionReportDlg : public QDialog {
public:
    /// How much of the end of the log a report holds.
    static constexpr int kLogTailCharacters = 64 * 1024;

    TExceptionReportDlg(QWidget* parent, const std::string& message, const std::string& log, const QPixmap& screen);

    /// Writes the report; raises with the reason when it cannot be written.
    void SaveReport(const std::string& fileName) const;
    /// The report's HTML.
    std::string ReportHtml() const;

    /// Shows the dialog for `message` over the application's main window.
    static void ShowReport(const std::string& message);

private:
    void AskAndSave();

    std::string message_;
    std::string log_;
    QPixmap screen_;
};

}  // namespace stilbrook
