#pragma once

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QPlainTextEdit;
class QTableView;
class QsciScintilla;

namespace stilbrook {

class TQueryResultModel;
class TUniConnection;

/// A query window on the source connection: an SQL editor, and the rows of
/// the statement it runs (the selection, or all of the text) in a grid that
/// reads them as it scrolls.
class TSqlForm : public QWidget {
public:
    explicit TSqlForm(TUniConnection& connection, QWidget* parent = nullptr);
    ~TSqlForm() override;

    void SetSql(const std::string& sql);
    std::string Sql() const;
    /// Loads an SQL file into the editor; raises when it cannot be read.
    void LoadFile(const std::string& fileName);
    /// Runs the selection, or the whole text when nothing is selected.
    void Run();

    /// The status line: rows read and elapsed time, or the error in red.
    QString StatusText() const;
    TQueryResultModel* Model() const { return model_; }

private:
    void ShowError(const QString& message);

    TUniConnection& connection_;
    QsciScintilla* editor_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* status_ = nullptr;
    TQueryResultModel* model_ = nullptr;
};

}  // namespace stilbrook
