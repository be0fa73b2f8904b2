#pragma once

#include <QFont>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QsciScintilla;

namespace stilbrook {

class TDBHelper;
class TGridUpdateSql;
struct TGridStatement;
class TPanDBGrid;
class TRecordNavigator;
class TUniQuery;
class TQueryResultModel;
class TSqlWindowRun;
class TUniConnection;

/// A query window on the source connection: an SQL editor; below it two
/// tabs, the rows of a select in a grid that reads them as it scrolls, and
/// the messages of every statement run (their affected rows, failures in
/// red). A run that gives rows shows the grid, any other the messages.
class TSqlForm : public QWidget {
public:
    TSqlForm(TUniConnection& connection, const TDBHelper& helper, QWidget* parent = nullptr);
    ~TSqlForm() override;

    void SetSql(const std::string& sql);
    std::string Sql() const;
    /// The recent SQL files, kept in the settings store.
    static constexpr const char* kRecentFilesKey = "Software\\Veltrane\\Stilbrook\\SqlFileList";

    /// Loads an SQL file into the editor and lists it among the recent
    /// files; raises when it cannot be read.
    void LoadFile(const std::string& fileName);
    /// A click on a long text or binary cell shows it in the text viewer.
    void CellClicked(int row, int column);
    /// The grid's Copy (also Ctrl+C in the grid): see TGridCopy.
    void CopyFromGrid();
    /// The grid's Paste: the clipboard's text becomes the current cell's
    /// value (only while the rows can be edited).
    void PasteToGrid();
    /// Sets the grid's current cell to NULL (Ctrl+0; only while editable).
    void SetNullInGrid();
    /// Whether the rows shown can be edited: a select of one table whose
    /// primary key is among the columns read.
    bool GridEditable() const;
    /// The navigator's buttons: see TRecordNavigator.
    void MoveTo(int row);
    void InsertRow();
    void DeleteRow();
    void EditCell();
    /// Ends a cell's edit and writes every cached edit to the table in one
    /// transaction, then reads the rows again. When the server refuses, its
    /// message goes to the message panel (and the status line) in red, the
    /// transaction is rolled back and the edits stay cached.
    void Post();
    void CancelEdits();
    /// Runs the select shown again; cached edits are dropped.
    void Refresh();
    TRecordNavigator* Navigator() const { return navigator_; }
    /// The grid's Font: the chosen font becomes the grid's.
    void ChooseGridFont();
    QFont GridFont() const;
    /// Asks for the grid's font: a font dialog unless replaced (tests
    /// replace it); none when the user cancelled.
    std::function<std::optional<QFont>(const QFont& current)> ChooseFont;
    /// Open Sql File and Save Sql of the tool bar (a file dialog each).
    void OpenFile();
    /// Whether the text was saved (not when empty or the user cancelled).
    bool SaveFile();

    /// Picks the file to open or to save as: a file dialog unless replaced
    /// (tests replace it); empty when the user cancelled.
    std::function<std::string(bool save)> ChooseFile;
    /// Runs the selection, or the whole text when nothing is selected.
    void Run();

    /// The status line: "<n> record(s)  <s> second(s)" after a select,
    /// "<n> Affected  <s> second(s)" after a script, a failure in red.
    QString StatusText() const;
    /// The Messages tab's text, and whether it is the tab shown.
    QString MessageText() const;
    bool ShowsMessages() const;
    /// The lines of the Messages tab shown in red.
    QStringList FailureLines() const;
    TQueryResultModel* Model() const { return model_; }

protected:
    /// Text the user changed and did not save is not dropped without asking.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateGridPanel();
    void AddGridActions();
    void ConnectNavigator();
    void UpdateNavigator();
    void RunText(const QString& text);
    std::unique_ptr<TGridUpdateSql> EditTarget(const TUniQuery& query) const;
    void ApplyStatements(const std::vector<TGridStatement>& statements);
    void ShowApplyFailure(const std::string& message);
    void ShowRows();
    void ShowMessages();
    void ShowRunStatus();
    void AddMessage(const QString& text, bool failure);

    TUniConnection& connection_;
    const TDBHelper& helper_;
    std::unique_ptr<TSqlWindowRun> run_;
    std::unique_ptr<TGridUpdateSql> updates_;
    QString lastRun_;
    QWidget* gridPanel_ = nullptr;
    TRecordNavigator* navigator_ = nullptr;
    QAction* setNull_ = nullptr;
    QsciScintilla* editor_ = nullptr;
    QTabWidget* results_ = nullptr;
    TPanDBGrid* grid_ = nullptr;
    QAction* paste_ = nullptr;
    QPlainTextEdit* messages_ = nullptr;
    QLabel* status_ = nullptr;
    TQueryResultModel* model_ = nullptr;
    QStringList failures_;
};

}  // namespace stilbrook
