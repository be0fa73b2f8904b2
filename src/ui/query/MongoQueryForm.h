#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QPlainTextEdit;
class QsciScintilla;

namespace stilbrook {

class TMongoConnection;

/// A query window on the MongoDB target: a shell-form query and the first
/// documents it finds as JSON, or the answer of any other form.
class TMongoQueryForm : public QWidget {
public:
    static constexpr int kPageSize = 25;

    explicit TMongoQueryForm(TMongoConnection& connection, QWidget* parent = nullptr);

    void SetQuery(const std::string& query);
    std::string Query() const;
    /// Runs the selection, or the whole text when nothing is selected.
    void Run();

    /// "Empty", "First <n>", or the error in red.
    QString StatusText() const;
    QString ResultText() const;

private:
    TMongoConnection& connection_;
    QsciScintilla* editor_ = nullptr;
    QLabel* status_ = nullptr;
    QPlainTextEdit* result_ = nullptr;
};

}  // namespace stilbrook
