/*
 * Runs the MongoDB query window against a live server and checks what a user sees: the result
 * text, the tree, the status line and the Next Page action. The server is shared by the whole
 * suite, while each test gets its own connection, a newly filled "numbers" collection and a
 * visible window. Most queries go through RunText, and the tests then read what that run left in
 * form_. A page holds 25 documents, so the 60 documents make two full pages and one of 10.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/E2eServers.h"
#include "gui/MessageCatcher.h"
#include "mongo/MongoConnection.h"
#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "support/IsolatedUserDirs.h"
#include "support/TempDir.h"
#include "ui/query/MongoQueryForm.h"

namespace stilbrook::test {
namespace {

/// A MongoDB query window on a database of 60 numbered documents.
class MongoQueryFormGuiTest : public ::testing::Test {
protected:
    // Documents outlive a test because the server does, which is why the constructor refills the
    // collection. The tests need this to have run first, as the constructor reads the server's
    // port.
    static void SetUpTestSuite() { servers_ = E2eServers::WithDemoShop("Mongo-Window-1"); }
    static void TearDownTestSuite() { servers_.reset(); }

    MongoQueryFormGuiTest() {
        connection_.Host = "127.0.0.1";
        connection_.Port = servers_->Mongo().Port();
        connection_.Database = "QueryWindow";
        connection_.Open();
        try {
            // Without the drop, documents of an earlier test would stay, among them the one with n
            // 1000, and counts such as 60 would be wrong.
            connection_.RunCommand("{drop: 'numbers'}");
        } catch (const EStilbrook&) {
            // The first test finds no collection to drop.
        }
        for (int i = 1; i <= 60; ++i) {
            // Odd and even numbers alternate, so 30 documents have odd true and 30 have it false;
            // i = 7 gives {"n": 7, "odd": true}. MongoDB adds the _id that ShownDocuments counts.
            connection_.Client().Insert("numbers", TBsonDocument::FromJson(
                "{\"n\": " + std::to_string(i) + ", \"odd\": " + (i % 2 ? "true" : "false") + "}"));
        }
        form_ = std::make_unique<TMongoQueryForm>(connection_);
        form_->resize(900, 600);
        form_->show();
    }
    // This body runs before the members are destroyed, so the connection closes while the window
    // still exists, perhaps with a find open. The window has to bear that order.
    ~MongoQueryFormGuiTest() override { connection_.Close(); }

    // The result is read as soon as Run returns, so a run has to be finished by then. A failed
    // query also comes back as text here, not as an exception.
    std::string RunText(const std::string& text) {
        form_->SetQueryText(text);
        form_->Run();
        return form_->ResultText().toStdString();
    }

    /// How many documents the memo shows.
    int ShownDocuments() const { return static_cast<int>(form_->ResultText().count(QStringLiteral("\"_id\""))); }

    static std::unique_ptr<E2eServers> servers_;
    // Members are destroyed in reverse order, so form_ goes before the connection_ it was built
    // on, and the directories last. Keep this order.
    IsolatedUserDirs dirs_;
    TMongoConnection connection_;
    std::unique_ptr<TMongoQueryForm> form_;
};

std::unique_ptr<E2eServers> MongoQueryFormGuiTest::servers_;

TEST_F(MongoQueryFormGuiTest, AFindWithoutDocumentsShowsEmptyAndFirstZero) {
    EXPECT_EQ(RunText("db.numbers.find({n: {$gt: 1000}})"), "Empty");
    EXPECT_TRUE(form_->StatusText().startsWith(QStringLiteral("First 0 records in "))) << form_->StatusText().toStdString();
    EXPECT_TRUE(form_->StatusText().endsWith(QStringLiteral(" seconds. ")));
    EXPECT_FALSE(form_->NextPageAction().isEnabled());
}

TEST_F(MongoQueryFormGuiTest, TextTypedOverASelectionRunsAsItIsNow) {
    RunText("db.numbers.find({n: 1})");
    auto* editor = form_->findChild<QsciScintilla*>();
    form_->activateWindow();
    // Key events sent to the editor need the window active and the editor focused, otherwise the
    // shortcuts may not reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    editor->setFocus();
    // Ctrl+A selects the old query, so the first typed character replaces it and F5 has to run the
    // new text alone.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("db.numbers.find({n: 2})"));
    QTest::keyClick(editor, Qt::Key_F5);
    // The comma is there because odd follows n in the document; it keeps a number such as 20 from
    // passing for 2.
    EXPECT_NE(form_->ResultText().indexOf(QStringLiteral("\"n\": 2,")), -1) << form_->ResultText().toStdString();
    EXPECT_EQ(form_->ResultText().indexOf(QStringLiteral("\"n\": 1,")), -1) << form_->ResultText().toStdString();
}

TEST_F(MongoQueryFormGuiTest, AFindIsShownTwentyFiveDocumentsAPage) {
    // MongoDB promises no order without a sort, and the pages below are checked by number. The
    // projection keeps _id, which ShownDocuments needs.
    RunText("db.numbers.find({}, {n: 1}).sort({n: 1})");
    EXPECT_EQ(ShownDocuments(), 25);
    EXPECT_TRUE(form_->StatusText().startsWith(QStringLiteral("25 records in "))) << form_->StatusText().toStdString();
    EXPECT_TRUE(form_->StatusText().endsWith(QStringLiteral("Documents 1 to 25, more with Next Page.")))
        << form_->StatusText().toStdString();
    ASSERT_TRUE(form_->NextPageAction().isEnabled());

    form_->NextPageAction().trigger();
    EXPECT_EQ(ShownDocuments(), 25);
    EXPECT_NE(form_->ResultText().indexOf(QStringLiteral("\"n\": 26")), -1);
    EXPECT_EQ(form_->ResultText().indexOf(QStringLiteral("\"n\": 25,")), -1);
    form_->NextPageAction().trigger();
    EXPECT_EQ(ShownDocuments(), 10);
    // A page of fewer than 25 documents is announced with "First", a full one without it; here 60
    // - 2 * 25 leaves 10.
    EXPECT_TRUE(form_->StatusText().startsWith(QStringLiteral("First 10 records in "))) << form_->StatusText().toStdString();
    EXPECT_TRUE(form_->StatusText().endsWith(QStringLiteral("Documents 51 to 60.")));
    EXPECT_FALSE(form_->NextPageAction().isEnabled());

    // The tree holds the same page: one item per document, its fields below.
    QTreeWidget& tree = form_->ResultTree();
    ASSERT_EQ(tree.topLevelItemCount(), 10);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("(51)"));
    // Child 0 is _id, so n comes second. The item numbers run on across pages: the first item of
    // the third page is 2 * 25 + 1 = 51.
    QTreeWidgetItem* n = tree.topLevelItem(0)->child(1);
    EXPECT_EQ(n->text(0), QStringLiteral("n"));
    EXPECT_EQ(n->text(1), QStringLiteral("51"));
    EXPECT_EQ(n->text(2), QStringLiteral("Int32"));
}

TEST_F(MongoQueryFormGuiTest, ALongStringIsCutInTheTreeAndWholeInTheJsonText) {
    // Makes 2003 characters, 2005 with the quotes, which is 1.96 and so 2.0 KB. The tree shows the
    // opening quote and 299 x, 300 characters in all, then an ellipsis and the size.
    const std::string note = std::string(2000, 'x') + "end";
    connection_.Client().Insert("numbers", TBsonDocument::FromJson("{\"n\": 1000, \"note\": \"" + note + "\"}"));
    RunText("db.numbers.find({n: 1000})");
    QTreeWidget& tree = form_->ResultTree();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* shown = tree.topLevelItem(0)->child(2);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(0), QStringLiteral("note"));
    // The shell text of the string: its quotes and 2003 characters.
    EXPECT_EQ(shown->text(1), QStringLiteral("\"") + QString(299, QLatin1Char('x')) + QChar(0x2026) +
                                  QStringLiteral(" (2.0 KB)"));
    EXPECT_EQ(shown->text(2), QStringLiteral("String"));
    EXPECT_TRUE(form_->ResultText().contains(QString::fromStdString(note)));
}

TEST_F(MongoQueryFormGuiTest, AWindowWithAnOpenFindOutlivesItsConnection) {
    RunText("db.numbers.find()");
    // Only 25 of the 60 documents are read so far, so the cursor stays open while the connection
    // is closed under it.
    ASSERT_TRUE(form_->NextPageAction().isEnabled()) << "the find's cursor is open";
    connection_.Close();
    form_.reset();  // ends the cursor on the client it was read with
    connection_.Open();
    form_ = std::make_unique<TMongoQueryForm>(connection_);
    EXPECT_EQ(RunText("db.numbers.countDocuments({})"), "60") << "the next window works";
}

TEST_F(MongoQueryFormGuiTest, AWindowRunsOnTheNewClientAfterTheConnectionOpenedAgain) {
    RunText("db.numbers.find()");
    connection_.Close();
    connection_.Open();
    // The window is the same one as before, so it has to take the connection's present client for
    // each run and not keep the closed one.
    EXPECT_EQ(RunText("db.numbers.countDocuments({odd: true})"), "30");
    // Matches 31 to 60, which is 30 documents: a page of 25 and one of 5, so the new client's
    // cursor is read on as well.
    RunText("db.numbers.find({n: {$gt: 30}})");
    EXPECT_EQ(ShownDocuments(), 25);
    form_->NextPageAction().trigger();
    EXPECT_EQ(ShownDocuments(), 5);
}

TEST_F(MongoQueryFormGuiTest, ClosingTheWindowEndsItsFindButKeepsThePage) {
    RunText("db.numbers.find()");
    form_->close();
    // There are 35 documents unread, but close() has ended the find. The form object itself lives
    // on, so its text can still be counted.
    EXPECT_FALSE(form_->NextPageAction().isEnabled());
    EXPECT_EQ(ShownDocuments(), 25);
}

TEST_F(MongoQueryFormGuiTest, ALimitOfTwentyFiveShowsThemAllWithoutFirst) {
    // A full page alone must not count as a sign of more: here the result ends exactly at 25, so
    // the status gives no document range.
    RunText("db.numbers.find().limit(25)");
    EXPECT_EQ(ShownDocuments(), 25);
    EXPECT_TRUE(form_->StatusText().startsWith(QStringLiteral("25 records in "))) << form_->StatusText().toStdString();
    EXPECT_TRUE(form_->StatusText().endsWith(QStringLiteral(" seconds. "))) << "one page, nothing more to read";
}

TEST_F(MongoQueryFormGuiTest, EveryNativeShellFormIsAnsweredInTheMemo) {
    struct TCase {
        std::string Text;
        std::string Shown;
    };
    const std::vector<TCase> cases{
        {"db.numbers.count({odd: true})", "30"},
        {"db.numbers.countDocuments({n: {$lte: 5}})", "5"},
        {"db.numbers.find({odd: false}).count()", "30"},
        {"db.numbers.distinct('odd', {})", "false"},
        {"db.numbers.aggregate([{$match: {odd: true}}, {$count: 'odd'}])", "\"odd\": 30"},
        {"db.runCommand({ping: 1})", "\"ok\""},
        {"db.getCollection('numbers').count({odd: true})", "30"},
        {"db.getCollectionNames()", "\"numbers\""},
    };
    for (const TCase& c : cases) {
        std::string shown = RunText(c.Text);
        // Looks for a part of the text only, since some answers hold more than the expected piece,
        // such as the other collection names or the second distinct value.
        EXPECT_NE(shown.find(c.Shown), std::string::npos) << c.Text << " showed " << shown;
        EXPECT_NE(shown, "Empty") << c.Text;
        EXPECT_TRUE(form_->StatusText().startsWith(QStringLiteral("Answered in "))) << form_->StatusText().toStdString();
    }
    // Read after the loop, so this is the tree as the last case, getCollectionNames, left it.
    EXPECT_GT(form_->ResultTree().topLevelItemCount(), 0) << "a document answer opens as a tree too";
}

TEST_F(MongoQueryFormGuiTest, ErrorsShowInTheMemoNeverInAMessageBox) {
    // Should a box open after all, the catcher records its text and closes it, so the test fails
    // on the Texts check instead of hanging.
    MessageCatcher boxes;
    std::string shown = RunText("db.numbers.find({n: })");
    EXPECT_FALSE(shown.empty());
    EXPECT_NE(shown, "Empty");
    // This text is well formed but not a form the window supports, so the answer lists those that
    // are.
    shown = RunText("db.numbers.update({}, {})");
    EXPECT_NE(shown.find("Supported forms:"), std::string::npos) << shown;
    EXPECT_TRUE(boxes.Texts.empty());
    shown = RunText("db.numbers.find({n: 7}, {_id: 0})");
    EXPECT_NE(shown.find("\"n\": 7"), std::string::npos) << "the next run works: " << shown;
}

TEST_F(MongoQueryFormGuiTest, QueryFilesAreSavedAndOpened) {
    TempDir dir;
    const std::string file = dir.Path() + "/odd.mq";
    // Takes the place of the file dialog and gives the same path for saving and opening. It refers
    // to the local file name, so it may only be called while this test runs.
    form_->ChooseFile = [&](bool) { return file; };
    form_->SetQueryText("db.numbers.find({odd: true})");
    {
        MessageCatcher saved;
        form_->SaveFile();
        EXPECT_EQ(saved.Texts, std::vector<std::string>{"Mongo Query File \"" + file + "\" Saved"});
    }
    EXPECT_EQ(ReadFileIfExists(file), std::optional<std::string>("db.numbers.find({odd: true})"));
    // Clears the editor, so that the text found after OpenFile can only come from the file.
    form_->findChild<QAction*>(QStringLiteral("actClear"))->trigger();
    EXPECT_EQ(form_->QueryText(), "");
    form_->OpenFile();
    EXPECT_EQ(form_->QueryText(), "db.numbers.find({odd: true})");
}

TEST_F(MongoQueryFormGuiTest, ShownModallyItRunsItsTextFirst) {
    TMongoQueryForm form(connection_);
    QString status;
    // Queued before ShowModalWith, which blocks until the dialog closes; the lambda then runs in
    // the dialog's own event loop. It reads the status while the dialog is open, to show that the
    // query ran without the user starting it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Query"));
        status = form.StatusText();
        dialog->reject();
    });
    form.ShowModalWith("db.numbers.find({n: {$lte: 3}})");
    EXPECT_TRUE(status.startsWith(QStringLiteral("First 3 records in "))) << status.toStdString();
    EXPECT_EQ(form.parentWidget(), nullptr) << "the dialog hands the window back";
}

}  // namespace
}  // namespace stilbrook::test
