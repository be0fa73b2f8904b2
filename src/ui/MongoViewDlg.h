#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;

namespace stilbrook {

class TMongoClient;

/// A simple MongoDB query window: the query text and the documents it
/// finds (the first 25) as JSON. The wizard's View opens it on the target
/// collection; the full query window of the tools replaces it.
class TMongoViewDlg : public QDialog {
public:
    static constexpr int kPageSize = 25;

    TMongoViewDlg(QWidget* parent, TMongoClient& client, const std::string& query);

    /// Runs the query and shows what it found: "Empty", or "First " and the count shown.
    void Run();
    QString StatusText() const;
    QString ResultText() const;

    /// Opens the window modally on the logged-on MongoDB and runs the query at once.
    static void ShowModal(const std::string& query);

private:
    TMongoClient& client_;
    std::string query_;
    QLabel* status_ = nullptr;
    QPlainTextEdit* result_ = nullptr;
};

}  // namespace stilbrook
