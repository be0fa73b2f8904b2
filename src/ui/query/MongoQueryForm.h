#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QsciScintilla;

namespace stilbrook {

class TMongoConnection;
class TMongoQueryPager;

/// "Query": a query window on the MongoDB target. A shell-form text runs
/// against the logon database; a find shows its documents 25 at a time
/// (Next Page reads on from the same cursor), any other form its answer,
/// both as JSON text and as a tree.
class TMongoQueryForm : public QWidget {
public:
    explicit TMongoQueryForm(TMongoConnection& connection, QWidget* parent = nullptr);
    ~TMongoQueryForm() override;

    void SetQueryText(const std::string& text);
    std::string QueryText() const;
    /// Runs the selection, or the whole text when nothing is selected.
    void Run();
    /// The next 25 documents of the last find; nothing when there are none.
    void NextPage();
    /// Shows the window as a dialog of its own over `parent`, running `text`
    /// first (the wizard's View).
    void ShowModalWith(const std::string& text);
    /// The wizard's View: a window of its own on the logged-on target,
    /// running `text`.
    static void ShowModalOnTarget(const std::string& text);

    /// Open and Save of the tool bar (".mq" files).
    void OpenFile();
    /// Whether the text was saved (not when empty or the user cancelled).
    bool SaveFile();
    /// Picks the file to open or to save as: a file dialog unless replaced
    /// (tests replace it); empty when the user cancelled.
    std::function<std::string(bool save)> ChooseFile;

    /// "First <n> records in <s> seconds. " (without "First " above 20
    /// documents), then which documents of a paged find are shown.
    QString StatusText() const;
    /// The result memo: the documents or the answer as JSON, "Empty",
    /// "Executed" or the error.
    QString ResultText() const;
    QTreeWidget& ResultTree() const { return *tree_; }
    QAction& NextPageAction() const { return *nextPage_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowPage(std::int64_t milliseconds);
    void ShowFailure(const std::string& message);
    void FillTree();

    TMongoConnection& connection_;
    /// The last run; none before the first.
    std::unique_ptr<TMongoQueryPager> pager_;
    QsciScintilla* editor_ = nullptr;
    QTabWidget* results_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLabel* status_ = nullptr;
    QAction* nextPage_ = nullptr;
};

}  // namespace stilbrook
