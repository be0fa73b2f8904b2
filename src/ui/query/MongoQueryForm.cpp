/*
 * Runs the editor's text through a pager on the connection's client and shows the outcome as text,
 * as a tree and in a status line. Run replaces the pager and NextPage advances it; both end in
 * ShowPage, which reads the shared pager, fills both views and decides whether Next Page is
 * enabled. An exception from either goes to ShowFailure instead. The pager outlives the run that
 * made it, so closing the form closes it explicitly.
 */
#include "ui/query/MongoQueryForm.h"

#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <exception>
#include <optional>

#include "log/Log.h"
#include "log/Logger.h"
#include "mongo/BsonTreeItem.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoGlobalStore.h"
#include "mongo/MongoObjectFactory.h"
#include "mongo/MongoQueryPager.h"
#include "platform/CellText.h"
#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "ui/controls/CellTextDelegate.h"
#include "ui/controls/EditorParts.h"
#include "ui/controls/FileRequest.h"
#include "ui/controls/QtControl.h"
#include "ui/controls/WaitCursor.h"
#include "ui/query/QueryToolBar.h"

namespace stilbrook {

namespace {

constexpr int kEditorHeight = 150;

/// The status text of a run that showed `count` documents.
QString RunStatus(std::int64_t count, qint64 milliseconds) {
    // At 1500 milliseconds, 20 documents give "First 20 records in 1.5 seconds. " and 25 give "25
    // records in 1.5 seconds. ".
    QString text = count <= 20 ? QStringLiteral("First ") : QString();
    return text + QString::number(count) + QStringLiteral(" records in ") +
           QString::number(static_cast<double>(milliseconds) / 1000.0, 'g', 15) + QStringLiteral(" seconds. ");
}

// Passing the parent to the constructor appends the node and hands over its ownership, so clearing
// the tree frees every level. Children are added depth first, one call level for each level of
// nesting.
void AddTreeItems(QTreeWidgetItem& parent, const std::vector<TBsonTreeItem>& items) {
    for (const TBsonTreeItem& item : items) {
        // The JSON text beside the tree keeps a long string whole.
        auto* node = new QTreeWidgetItem(
            &parent, {ToQString(item.Key), ToQString(TCellText::Shown(item.Value)), ToQString(item.Type)});
        AddTreeItems(*node, item.Children);
    }
}

}  // namespace

// The form's widgets end up with Qt parents that delete them, so the raw pointers only borrow. The
// connection is held by reference and must outlive the form.
TMongoQueryForm::TMongoQueryForm(TMongoConnection& connection, QWidget* parent)
    : QWidget(parent), connection_(connection) {
    setObjectName(QStringLiteral("TMongoQueryForm"));
    setWindowTitle(QStringLiteral("Query"));
    editor_ = new QsciScintilla(this);
    editor_->setObjectName(QStringLiteral("edtQuery"));
    SetUpCodeEditor(*editor_, new QsciLexerJavaScript);
    auto* tools = new TQueryToolBar(*this, *editor_, QStringLiteral("Open Sql File"), QStringLiteral("Save Sql"),
                                    {[this] { OpenFile(); }, [this] { SaveFile(); }, [this] { Run(); }});
    nextPage_ = tools->Add("actNextPage", QStyle::SP_ArrowDown, QStringLiteral("Next Page"),
                           QStringLiteral("Next 25 Documents (Ctrl+PgDown)"), [this] { NextPage(); });
    nextPage_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    // This context limits the shortcut to focus within the widgets that hold the action. The form
    // must therefore hold it too, through addAction below, or the keys would not work from the
    // editor or the results.
    nextPage_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    nextPage_->setEnabled(false);
    addAction(nextPage_);
    // OpenFile and SaveFile read this member at each call, so a function assigned later replaces
    // the dialog for both.
    ChooseFile = [this](bool save) {
        const QString caption = save ? QStringLiteral("Save Sql") : QStringLiteral("Open Sql File");
        return TFileRequest{caption, QStringLiteral("Mongo Query File (*.mq)"), QStringLiteral("mq"), {}, save}.AskInDialog(this);
    };

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memJson"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tvJson"));
    tree_->setHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value"), QStringLiteral("Type")});
    tree_->setAlternatingRowColors(true);
    tree_->setItemDelegate(new TCellTextDelegate(tree_));
    // Lets the tree measure one row for all, which keeps large documents quick to lay out; it
    // requires every row to have the same height.
    tree_->setUniformRowHeights(true);
    results_ = new QTabWidget(this);
    results_->setObjectName(QStringLiteral("pgcResult"));
    results_->setTabPosition(QTabWidget::South);
    results_->addTab(memo_, QStringLiteral("Text"));
    results_->addTab(tree_, QStringLiteral("Tree"));

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(editor_);
    split->addWidget(results_);
    // Only the results have a stretch factor, so a taller window gives its extra height to them
    // and the editor keeps its own.
    split->setStretchFactor(1, 1);
    split->setSizes({kEditorHeight, 600});
    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    status_ = new QLabel(statusBar);
    status_->setObjectName(QStringLiteral("lblStatus"));
    statusBar->addWidget(status_, 1);
    auto* work = new QHBoxLayout;
    work->addWidget(tools);
    work->addWidget(split, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(0);
    layout->addLayout(work, 1);
    layout->addWidget(statusBar);
}

// Defined here because the header only declares the pager's class, and the unique_ptr needs the
// complete type to delete it.
TMongoQueryForm::~TMongoQueryForm() = default;

void TMongoQueryForm::SetQueryText(const std::string& text) {
    editor_->setText(ToQString(text));
    // Setting the text marks the editor as modified; clearing the flag afterwards makes the new
    // text count as unchanged.
    editor_->setModified(false);
}

std::string TMongoQueryForm::QueryText() const { return editor_->text().toStdString(); }

QString TMongoQueryForm::StatusText() const { return status_->text(); }

QString TMongoQueryForm::ResultText() const { return memo_->toPlainText(); }

void TMongoQueryForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    editor_->setFocus();
}

void TMongoQueryForm::closeEvent(QCloseEvent* event) {
    CloseUnlessTextKept(*event, *this, *editor_, [this] { return SaveFile(); });
    // An ignored event means the form stays open, so its pager has to stay usable and Next Page
    // keeps its state.
    if (!event->isAccepted()) return;
    // The cursor goes while the connection is surely still open.
    if (pager_) pager_->Close();
    nextPage_->setEnabled(false);
    QWidget::closeEvent(event);
}

void TMongoQueryForm::Run() {
    const QString text = TextToRun(*editor_);
    if (text.trimmed().isEmpty()) return;
    status_->clear();
    // Disabled before anything can fail, so a failed run cannot be paged on from; ShowPage enables
    // it again when the new pager has more.
    nextPage_->setEnabled(false);
    TLog::GetLogger().Info(text.toStdString());
    QElapsedTimer timer;
    timer.start();
    TWaitCursor wait;
    QString notice;
    try {
        // Each run asks the connection for its client: a log-on again gives a new one.
        TMongoClient& client = connection_.Client();
        // Taken before the pager starts, so that a different count afterwards shows this run
        // caused a reconnect and the user gets the notice.
        const std::uint64_t reconnects = client.Reconnects();
        pager_ = std::make_unique<TMongoQueryPager>(client);
        pager_->Start(text.trimmed().toStdString());
        if (client.Reconnects() != reconnects) notice = ToQString(client.ReconnectNotice()) + "  ";
    } catch (const std::exception& error) {
        ShowFailure(error.what());
        return;
    }
    ShowPage(timer.elapsed());
    // ShowPage overwrites the status, so the notice can only be put in front once it has returned.
    if (!notice.isEmpty()) status_->setText(notice + status_->text());
}

void TMongoQueryForm::NextPage() {
    QElapsedTimer timer;
    timer.start();
    TWaitCursor wait;
    try {
        // Without a run, or when the pager has no further page, the views and the status stay as
        // they are.
        if (!pager_ || !pager_->NextPage()) return;
    } catch (const std::exception& error) {
        ShowFailure(error.what());
        nextPage_->setEnabled(false);
        return;
    }
    ShowPage(timer.elapsed());
}

// Needs a pager that has started or moved on without an exception. Documents are joined one per
// line; any other form shows its answer text unchanged.
void TMongoQueryForm::ShowPage(std::int64_t milliseconds) {
    QString text;
    if (pager_->IsFind()) {
        for (const TBsonDocument& document : pager_->Documents()) text += ToQString(document.ToJson()) + "\n";
    } else {
        text = ToQString(pager_->Answer());
    }
    memo_->setPlainText(text.isEmpty() ? QStringLiteral("Empty") : text);
    FillTree();
    const auto count = static_cast<std::int64_t>(pager_->Documents().size());
    // A count or an aggregate answers once: it has no records to number.
    QString status = pager_->IsFind() ? RunStatus(count, milliseconds)
                                      : QStringLiteral("Answered in %1 seconds. ")
                                            .arg(static_cast<double>(milliseconds) / 1000.0, 0, 'g', 15);
    // A find that fits one page gets no range. With a first number of 26 and 25 documents the
    // range reads "Documents 26 to 50", followed by the hint if more remain.
    if (pager_->IsFind() && (pager_->HasMore() || pager_->PageNumber() > 1)) {
        status += QStringLiteral("Documents %1 to %2%3")
                      .arg(pager_->FirstNumber())
                      .arg(pager_->FirstNumber() + count - 1)
                      .arg(pager_->HasMore() ? QStringLiteral(", more with Next Page.") : QStringLiteral("."));
    }
    status_->setText(status);
    nextPage_->setEnabled(pager_->HasMore());
}

// Replaces the text and empties the tree so that no earlier result stands beside the error. The
// status is left alone: Run has already cleared it, while after NextPage it still describes the
// previous page.
void TMongoQueryForm::ShowFailure(const std::string& message) {
    // An answer the client cannot read back still means the server ran it.
    const bool ran = message.find("Unknown BSON element") != std::string::npos;
    memo_->setPlainText(ran ? QStringLiteral("Executed") : ToQString(message));
    tree_->clear();
}

void TMongoQueryForm::FillTree() {
    tree_->clear();
    auto add = [this](const QString& caption, const TBsonDocument& document) {
        auto* top = new QTreeWidgetItem(tree_, {caption, QString(), QStringLiteral("Object")});
        AddTreeItems(*top, TBsonTreeItem::Members(document));
    };
    if (pager_->IsFind()) {
        // Numbering continues across pages: with a first number of 26, the top nodes are (26),
        // (27) and so on.
        std::int64_t number = pager_->FirstNumber();
        for (const TBsonDocument& document : pager_->Documents()) {
            add(QStringLiteral("(%1)").arg(number++), document);
        }
    } else {
        // Answers that are documents open as a tree too; a bare count is text only.
        try {
            // An answer that does not parse as a document throws here before any node is added,
            // which leaves the tree empty.
            TBsonDocument answer = TBsonDocument::FromJson(pager_->Answer());
            add(QStringLiteral("(1)"), answer);
        } catch (const std::exception&) {
        }
    }
    if (tree_->topLevelItemCount() > 0) tree_->topLevelItem(0)->setExpanded(true);
    tree_->header()->resizeSection(0, 220);
    tree_->header()->resizeSection(1, 360);
}

// Lends the form to a dialog on the stack for the length of exec. The text runs before exec, so
// the dialog's event loop starts with the result or the error already in place.
void TMongoQueryForm::ShowModalWith(const std::string& text) {
    QWidget* home = parentWidget();
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("dlgMongoQuery"));
    dialog.setWindowTitle(windowTitle());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout belongs to the dialog, so adding the form makes it the dialog's child; the former
    // parent was remembered above for the way back.
    layout->addWidget(this);
    dialog.resize(960, 680);
    show();
    SetQueryText(text);
    Run();
    dialog.exec();
    layout->removeWidget(this);
    // Must happen before the dialog goes out of scope: a QDialog deletes its children, and this
    // form may itself live on the stack, as in ShowModalOnTarget.
    setParent(home);
}

void TMongoQueryForm::ShowModalOnTarget(const std::string& text) {
    TMongoQueryForm form(TMongoGlobalStore::MongoObjectFactory().Get().Connection());
    form.ShowModalWith(text);
}

void TMongoQueryForm::OpenFile() {
    // Asked before the file is chosen; a refusal leaves the editor as it was.
    if (!MayDropText(*this, *editor_, [this] { return SaveFile(); })) return;
    const std::string file = ChooseFile(false);
    if (file.empty()) return;
    std::optional<std::string> text = ReadFileIfExists(file);
    // A missing file comes back as no value and becomes an error, whereas an existing empty file
    // simply loads an empty text.
    if (!text) throw EStilbrook(FileErrorMessage("Can not read", file, ENOENT));
    SetQueryText(*text);
}

bool TMongoQueryForm::SaveFile() {
    if (editor_->text().isEmpty()) return false;
    const std::string file = ChooseFile(true);
    if (file.empty()) return false;
    WriteWholeFile(file, QueryText());
    // Cleared only after the write has returned, so an exception from it leaves the text marked as
    // unsaved.
    editor_->setModified(false);
    QMessageBox::information(this, QStringLiteral("Stilbrook"),
                             QStringLiteral("Mongo Query File \"%1\" Saved").arg(ToQString(file)));
    return true;
}

}  // namespace stilbrook
