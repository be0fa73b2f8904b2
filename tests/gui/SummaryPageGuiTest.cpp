/*
 * Drives the wizards' summary page through its real widgets and checks three things: the preview
 * of the first documents, the box that turns on content comparison, and the count of tables loaded
 * at once. The tests share one fixture, which walks a wizard to the summary page, reads the page's
 * texts, and dumps the target database as one string so that before and after can be compared. The
 * two tests of saved settings follow a value from the widget into the session, into the saved
 * file, back into a second wizard, and finally through a run of the executable. Expected values
 * are mostly read from the SQL server or the wizard's own lists, so the order of those reads and
 * clicks matters.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/GuiFixture.h"
#include "gui/MessageCatcher.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "platform/IniFile.h"
#include "session/ConvertSession.h"
#include "session/VerifyOptions.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"
#include "ui/main/DialogSessionPrompts.h"
#include "session/ConvertMiscOptions.h"
#include "wizard/1To1Wizard.h"
#include "wizard/NTo1Wizard.h"
#include "wizard/NToNWizard.h"

namespace stilbrook {
namespace {

// These three are searched for as substrings of the summary text. The side-by-side one leaves out
// the start of its sentence, which holds the number of tables, so it matches whatever that number
// is.
constexpr const char* kComparesLine = "Compares each collection with its source once loaded.";
constexpr const char* kSideBySideLine = "tables at once, each with connections of its own.";
constexpr const char* kThisWindowLine = "This window loads them one after another.";

/// The summary page's comparison box and its preview of the first
/// documents, on the real pages against both test servers; what the box
/// sets is run again from the saved file by the executable.
class SummaryPageGuiTest : public test::GuiFixture {
protected:
    // Must equal the number of inserts in SetUpTestSuite; the tests compare it with document
    // counts and with the number in the verification message.
    static constexpr int kRows = 5;

    /// dbo.summary_items: kRows rows with a NULL and text beyond ASCII.
    static void SetUpTestSuite() {
        // The base class goes first, because the statement after it already needs servers_. The
        // special values sit in rows 1 to 3, the ones a preview reaches: a NULL, an umlaut,
        // embedded quotes and a negative number.
        GuiFixture::SetUpTestSuite();
        servers_->RunSql("DemoShop",
                         "create table dbo.summary_items (id int not null primary key, name nvarchar(20), qty int)\n"
                         "GO\n"
                         "insert into dbo.summary_items values (1, N'anvil', 7)\n"
                         "insert into dbo.summary_items values (2, N'Böhm pliers', NULL)\n"
                         "insert into dbo.summary_items values (3, N'crate \"B\"', -40)\n"
                         "insert into dbo.summary_items values (4, N'drill', 12)\n"
                         "insert into dbo.summary_items values (5, N'easel', 0)\n"
                         "GO\n");
    }
    // wizard_ is inherited, so it would outlive this class's own dialogManager_ and
    // dialogPrompts_, which the wizard may have been built on. Resetting it here ends the wizard
    // while both still exist.
    ~SummaryPageGuiTest() override { wizard_.reset(); }

    std::string File(const std::string& name) const { return logon_.Dirs().File(name); }
    /// The table wizard on the target page of `table`, loading into `collection`.
    void OnTargetPage(const QString& table, const QString& collection) {
        NewWizard<T1To1Wizard>("TableToMongoCollection", dialogManager_);
        Choose(On<QComboBox>(0, "cbbSourceTable"), table);
        Click(Page(0), "btnNext");
        auto* box = On<QComboBox>(1, "cbbDestCollection");
        box->setEditText(collection);
        // Qt emits textEdited only for typing by the user, not for setEditText, so the signal is
        // sent by hand to let the page react as it would to a keyboard.
        emit box->lineEdit()->textEdited(collection);
    }
    /// The summary page's text, and its preview's.
    std::string SummaryText() const {
        return On<QPlainTextEdit>(SummaryPage(), "memSummary")->toPlainText().toStdString();
    }
    // Matches anywhere in the text, so a line may be given in part.
    bool SummarySays(const std::string& line) const { return SummaryText().find(line) != std::string::npos; }
    std::string PreviewText() const {
        return On<QPlainTextEdit>(SummaryPage(), "memPreview")->toPlainText().toStdString();
    }
    std::string PreviewCaption() const {
        return On<QLabel>(SummaryPage(), "lblPreviewItem")->text().toStdString();
    }
    /// The preview's paragraphs: each document, then the run's line on it.
    std::vector<std::string> PreviewParts() const {
        // Splits at blank lines. For "a\n\nb" the first part ends at 1 and the next starts at 3;
        // no separator follows, so the second part runs to the end at 4, start becomes 6 and the
        // loop stops. An empty text gives no parts, and a separator at the very end adds no empty
        // one.
        std::vector<std::string> parts;
        const std::string text = PreviewText();
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find("\n\n", start);
            if (end == std::string::npos) end = text.size();
            parts.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return parts;
    }
    /// The first three rows of dbo.summary_items as the documents must show
    /// them, read from the table itself.
    static std::vector<std::string> FirstRowsAsFields() {
        std::vector<std::string> fields;
        for (const auto& row : servers_->QueryRows("DemoShop", "select top 3 id, name, qty from dbo.summary_items "
                                                               "order by id")) {
            // Dereferenced without a check, so the first three names must not be NULL; only qty
            // may be.
            std::string name = *row.at(1);
            // Puts a backslash before each quote, as JSON text needs. The search goes on at + 2,
            // past the backslash and the quote it now precedes, or it would find the same quote
            // forever. In crate "B" the quotes at 6 and 8 are handled at 6 and, after the shift by
            // one, at 9. Other characters are not escaped, so a name with a backslash would need
            // more here.
            for (std::size_t at = name.find('"'); at != std::string::npos; at = name.find('"', at + 2)) {
                name.insert(at, "\\");
            }
            // Leaves out the opening brace and "_id", which differ by load type and are checked on
            // their own. Row 2 gives "id": NumberLong(2), "name": "Böhm pliers", "qty": null}. The
            // closing brace makes a match prove that no field follows qty.
            fields.push_back("\"id\": NumberLong(" + *row.at(0) + "), \"name\": \"" + name + "\", \"qty\": " +
                             (row.at(2) ? "NumberLong(" + *row.at(2) + ")" : std::string("null")) + "}");
        }
        return fields;
    }
    /// Every collection of the wizard's target database with its documents'
    /// bytes and its indexes, as an independent client sees them.
    std::string Target() const {
        // A client of its own for each call, separate from the wizard's connections, so the dump
        // shows what the server holds and not what the wizard believes.
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), kMongoDatabase, "", ""});
        TBsonDocument names =
            client.RunCommand(TBsonDocument::FromJson(R"({"listCollections": 1, "nameOnly": true})"))
                .GetDocument("cursor")
                .GetArray("firstBatch");
        // Collections, documents and indexes go into one string in the order the server returns
        // them, so a single comparison notices an added, removed or changed one.
        std::string state;
        for (const auto& key : names.Keys()) {
            const std::string name = names.GetDocument(key).GetString("name");
            state += "[" + name + "]";
            for (const auto& document : servers_->Documents(kMongoDatabase, name)) state += document.ToJson(false);
            TBsonDocument list;
            list.AppendUtf8("listIndexes", name);
            state += client.RunCommand(list).GetDocument("cursor").GetArray("firstBatch").ToJson(false);
        }
        return state;
    }
    void SaveAs(std::size_t convertPage, const std::string& file) {
        // The catcher has to exist before the click below, since its callback is what fills in the
        // file name and presses Save while the dialog is open.
        test::MessageCatcher answers(QMessageBox::Ok, [&](QDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("edtSessionFile"))->setText(QString::fromStdString(file));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        });
        Click(Page(convertPage), "btnSaveSession");
        // A failed ASSERT returns from this helper only; the calling test carries on and will then
        // fail where it reads the file.
        ASSERT_EQ(answers.Dialogs, 1);
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    /// Runs the saved file with the executable into the MongoDB database
    /// `database`; the run's log.
    std::string RunFile(const std::string& file, const std::string& database) {
        const std::string log = File(database + ".log");
        // A log left by an earlier run would otherwise be taken for this run's. Removing a file
        // that does not exist is no error.
        std::filesystem::remove(log);
        std::vector<std::string> arguments{"session=" + file, "logfile=" + log};
        for (const std::string& param : servers_->LogonParams("DemoShop", database)) arguments.push_back(param);
        const test::ProcessResult run = test::RunProcess(STILBROOK_BINARY, arguments, logon_.Dirs().Environment());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_EQ(run.ExitCode, 0) << test::FileText(log);
        return test::FileText(log);
    }

    // Declared before dialogManager_, which is constructed from it; members are built in this
    // order and destroyed in reverse.
    TDialogSessionPrompts dialogPrompts_{logon_.SourceLogonOption(), logon_.TargetLogonOption()};
    TSessionManager dialogManager_{dialogPrompts_};
};

// Both load types go through the same steps: take the target's state, enter the summary page,
// check the preview twice, then run the load from the same session.
TEST_F(SummaryPageGuiTest, ThePreviewShowsTheFirstThreeDocumentsAsStoredAndLeavesTheTargetUntouched) {
    struct Case {
        QString loadType;
        QString collection;
        /// How each document starts: its "_id".
        std::vector<std::string> ids;
        // Text the caption must contain about what the load does with the documents.
        std::string fate;
    };
    // Append gets generated ids, so the expected start stops at the opening quote of the ObjectId.
    // Merge takes the row's key as "_id", so there the whole value is known: 1, 2 and 3.
    const Case cases[] = {
        {"Append", "summary_append", {R"({"_id": ObjectId(")", R"({"_id": ObjectId(")", R"({"_id": ObjectId(")"},
         "Append"},
        {"Merge", "summary_merge",
         {R"({"_id": NumberLong(1), )", R"({"_id": NumberLong(2), )", R"({"_id": NumberLong(3), )"},
         "Merge: each row replaces the document of its key"},
    };
    const std::vector<std::string> fields = FirstRowsAsFields();
    // Has to stop the test, since the loop below indexes fields 0 to 2.
    ASSERT_EQ(fields.size(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadType.toStdString());
        OnTargetPage("summary_items", c.collection);
        Choose(On<QComboBox>(1, "cbbLoadType"), c.loadType);
        // Taken after the page's choices but before Next, because entering the summary page is
        // what runs the preview.
        const std::string before = Target();
        test::MessageCatcher messages;
        Click(Page(1), "btnNext");
        PassEmbedPage();
        ASSERT_TRUE(Page(SummaryPage())->isVisible());
        // The streamed part is evaluated only when the check fails, and then Texts has a first
        // entry; front() is not called on an empty list.
        EXPECT_TRUE(messages.Texts.empty()) << messages.Texts.front();

        // The first pass checks the page as it opened and ends by clicking Refresh; the second
        // repeats the checks on the refreshed preview and clicks nothing.
        for (int shown = 0; shown < 2; ++shown) {
            SCOPED_TRACE(shown == 0 ? "when the page is shown" : "on Refresh");
            const std::vector<std::string> parts = PreviewParts();
            // Three documents and the closing line of the run.
            ASSERT_EQ(parts.size(), 4u) << PreviewText();
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(parts[i].rfind(c.ids[i], 0), 0u) << parts[i];
                EXPECT_NE(parts[i].find(fields[i]), std::string::npos) << fields[i] << "\nin " << parts[i];
            }
            // The table holds 5 rows, so "3 rows read" also shows that reading stops at the third
            // instead of going through the whole table.
            EXPECT_EQ(parts[3], "Preview: 3 rows read, 3 shown, 0 rejected; nothing was written to the target.");
            const std::string caption = PreviewCaption();
            EXPECT_EQ(caption.find("summary_items into " + c.collection.toStdString() + ". "), 0u) << caption;
            EXPECT_NE(caption.find(c.fate), std::string::npos) << caption;
            EXPECT_EQ(Target(), before) << "no collection, document, index, lock, lease or state";
            EXPECT_TRUE(On<QPushButton>(SummaryPage(), "btnNext")->isEnabled());
            EXPECT_TRUE(On<QPushButton>(SummaryPage(), "btnBack")->isEnabled());
            if (shown == 0) Click(Page(SummaryPage()), "btnRefreshPreview");
        }
        // The load below uses this same session, so the preview's limit and sink must be gone from
        // it by now.
        EXPECT_EQ(wizard_->Session().Preview, 0);
        EXPECT_FALSE(wizard_->Session().PreviewSink);

        // The run after the preview stores every row: nothing of the
        // preview stayed with the writer.
        Click(Page(SummaryPage()), "btnNext");
        EXPECT_EQ(servers_->Count(kMongoDatabase, c.collection.toStdString()), kRows) << Output(ConvertPage());
        wizard_.reset();
    }
}

// A source that fails while the preview reads it must leave the wizard usable: the message stands
// in the preview box, and Back and Refresh stay enabled.
TEST_F(SummaryPageGuiTest, ThePreviewOfAFailingSourceShowsTheServersMessageInItsPlace) {
    servers_->RunSql("DemoShop", "create table dbo.summary_gone (id int not null primary key, name nvarchar(20))\n"
                                 "GO\ninsert into dbo.summary_gone values (1, N'one')\nGO\n");
    OnTargetPage("summary_gone", "summary_gone");
    // Dropped only now, because the table had to exist to be chosen on the first page. The wizard
    // still names it, and the preview is the first to miss it.
    servers_->RunSql("DemoShop", "drop table dbo.summary_gone\nGO\n");
    const std::string before = Target();
    test::MessageCatcher messages;
    Click(Page(1), "btnNext");
    PassEmbedPage();
    ASSERT_TRUE(Page(SummaryPage())->isVisible());
    EXPECT_TRUE(messages.Texts.empty()) << "no message box: " << messages.Texts.front();
    EXPECT_EQ(PreviewCaption(), "No preview of the documents");
    EXPECT_NE(PreviewText().find("summary_gone"), std::string::npos) << "the server's message: " << PreviewText();
    // No document may be shown next to the message.
    EXPECT_EQ(PreviewText().find("{\"_id\""), std::string::npos) << PreviewText();
    EXPECT_EQ(Target(), before);
    EXPECT_TRUE(On<QPushButton>(SummaryPage(), "btnBack")->isEnabled());
    EXPECT_TRUE(On<QPushButton>(SummaryPage(), "btnRefreshPreview")->isEnabled());
    EXPECT_EQ(wizard_->Session().Preview, 0);
}

// With several tables in the session only the first is previewed, and the caption has to name it
// and give the number of items.
TEST_F(SummaryPageGuiTest, ASessionOfManyTablesPreviewsItsFirstItemAndSaysWhichItIs) {
    NewWizard<TNToNWizard>("TableSetToMongoCollectionSet", manager_);
    Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
    // Taken as the number of items the caption must state, so the test relies on the wizard
    // selecting each table listed for the schema. One table alone would not prove the "First of"
    // wording, hence the check below.
    const int tables = On<QTableWidget>(0, "grdTableList")->rowCount();
    ASSERT_GT(tables, 1);
    Click(Page(0), "btnNext");
    Click(Page(1), "btnNext");
    ASSERT_TRUE(Page(2)->isVisible());
    const std::string first = On<QTableWidget>(2, "grdTables")->item(0, 1)->text().toStdString();
    const std::string before = Target();
    Click(Page(2), "btnNext");
    PassEmbedPage();
    ASSERT_TRUE(Page(SummaryPage())->isVisible());
    const std::string caption = PreviewCaption();
    EXPECT_EQ(caption.find("First of " + std::to_string(tables) + " items: " + first + " into "), 0u) << caption;
    // The page's own choice, Replace, in the summary as in the preview.
    EXPECT_TRUE(On<QRadioButton>(1, "rbReplace")->isChecked());
    EXPECT_TRUE(SummarySays("Replace: replaces each collection when its load has verified")) << SummaryText();
    EXPECT_NE(caption.find(". Replace: "), std::string::npos) << caption;
    const std::vector<std::string> parts = PreviewParts();
    // Three documents and the closing line, so the first table of the schema needs at least three
    // rows.
    ASSERT_EQ(parts.size(), 4u) << PreviewText();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(parts[i].rfind("{\"_id\": ", 0), 0u) << parts[i];
    EXPECT_EQ(Target(), before);
}

TEST_F(SummaryPageGuiTest, TheCompareBoxIsSavedShownAgainAndRunByTheProgram) {
    struct Case {
        bool ticked;
        std::string collection;
        // Value of VerifyContent in the saved file; nullopt means the key is not written, which
        // the read below reports as "(none)".
        std::optional<std::string> saved;
    };
    const Case cases[] = {{true, "summary_verified", "1"}, {false, "summary_counted", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collection);
        OnTargetPage("summary_items", QString::fromStdString(c.collection));
        Click(Page(1), "btnNext");
        PassEmbedPage();
        ASSERT_TRUE(Page(SummaryPage())->isVisible());
        auto* box = On<QCheckBox>(SummaryPage(), "chkVerifyContent");
        EXPECT_FALSE(box->isChecked()) << "a new session counts only";
        EXPECT_FALSE(SummarySays(kComparesLine));
        if (c.ticked) box->click();
        EXPECT_EQ(wizard_->Session().Verify().Content, c.ticked) << "the click is in the session at once";
        EXPECT_EQ(SummarySays(kComparesLine), c.ticked) << SummaryText();

        Click(Page(SummaryPage()), "btnNext");
        // Compares two truths: the message must be there when the box is ticked and absent when it
        // is not. With the table's rows it reads "Content verified: 5 documents equal".
        EXPECT_EQ(Output(ConvertPage()).find("Content verified: " + std::to_string(kRows) + " documents equal") !=
                      std::string::npos,
                  c.ticked)
            << Output(ConvertPage());
        const std::string file = File(c.collection + ".uld");
        SaveAs(ConvertPage(), file);
        const std::string saved = TIniFile(file).ReadString("Convert", "VerifyContent", "(none)");
        EXPECT_EQ(saved, c.saved.value_or("(none)"));
        {
            // Closing after a save must ask nothing. Had a question come up, it would be answered
            // No and recorded, so the check fails instead of the test hanging.
            test::MessageCatcher questions(QMessageBox::No);
            Click(Page(ConvertPage()), "btnClose");
            EXPECT_TRUE(questions.Texts.empty()) << "saved as it is: " << questions.Texts.front();
        }

        NewWizard<T1To1Wizard>("TableToMongoCollection", dialogManager_, false);
        wizard_->LoadSession(file);
        ASSERT_TRUE(Page(SummaryPage())->isVisible());
        box = On<QCheckBox>(SummaryPage(), "chkVerifyContent");
        EXPECT_EQ(box->isChecked(), c.ticked) << "the loaded session's own";
        EXPECT_EQ(SummarySays(kComparesLine), c.ticked);
        // Flips the loaded value to show that the box still drives the session and the summary
        // after loading. The wizard is then cancelled without saving, so the file run below keeps
        // the value from the first wizard.
        box->click();
        EXPECT_EQ(wizard_->Session().Verify().Content, !c.ticked);
        EXPECT_EQ(SummarySays(kComparesLine), !c.ticked) << SummaryText();
        Click(Page(SummaryPage()), "btnCancel");

        // Each case has its own database, so the count at the end can only come from this run of
        // the executable.
        const std::string database = "cli_" + c.collection;
        const std::string log = RunFile(file, database);
        EXPECT_EQ(log.find("Content verified: ") != std::string::npos, c.ticked) << log;
        EXPECT_EQ(log.find("Content not compared") != std::string::npos, false) << log;
        EXPECT_EQ(servers_->Count(database, c.collection), kRows) << log;
    }
}

// The setting applies to the executable and not to the window: the wizard's own load stays
// sequential, and only the log of the saved file's run may speak of several parts at a time.
TEST_F(SummaryPageGuiTest, TablesAtOnceIsShownSavedReopenedAndRunSideBySideByTheProgram) {
    struct Case {
        int workers;
        // Names the target database of the executable's run and, with an extension, the session
        // file.
        std::string database;
        /// The [Convert] section's Workers.
        std::optional<std::string> saved;
        /// What the summary and the program's log say of it.
        std::optional<std::string> summary;
        std::optional<std::string> log;
    };
    // The second case is the default of one table: nothing is written to the file, and neither the
    // summary nor the log mentions loading side by side.
    const Case cases[] = {
        {3, "cli_workers_3", "3",
         "Scheduled and command-line runs load up to 3 tables at once, each with connections of its own.",
         " parts, 3 at a time; each part's report follows when it ends"},
        {1, "cli_workers_1", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Workers " + std::to_string(c.workers));
        NewWizard<TNToNWizard>("TableSetToMongoCollectionSet", dialogManager_);
        Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
        std::vector<std::string> tables;
        auto* list = On<QTableWidget>(0, "grdTableList");
        for (int row = 0; row < list->rowCount(); ++row) tables.push_back(list->item(row, 1)->text().toStdString());
        // With more tables than the 3 workers, some have to wait for a free worker, so the limit
        // is really used.
        ASSERT_GT(tables.size(), 3u) << "more tables than workers";
        Click(Page(0), "btnNext");
        Click(Page(1), "btnNext");
        Click(Page(2), "btnNext");
        PassEmbedPage();
        ASSERT_TRUE(Page(SummaryPage())->isVisible());
        auto* spin = On<QSpinBox>(SummaryPage(), "edtWorkers");
        ASSERT_TRUE(spin->isVisible());
        EXPECT_TRUE(On<QLabel>(SummaryPage(), "lblWorkers")->isVisible());
        EXPECT_EQ(spin->minimum(), 1);
        EXPECT_EQ(spin->maximum(), TConvertMiscOptions::kMaxWorkers);
        EXPECT_EQ(spin->value(), 1) << "a new session loads one table at a time";
        EXPECT_FALSE(SummarySays(kSideBySideLine)) << SummaryText();
        // Steps from the starting value 1: two steps for 3 workers, none for 1, where the value
        // must simply stay.
        spin->stepBy(c.workers - 1);
        EXPECT_EQ(wizard_->Session().Misc().Workers, c.workers) << "the change is in the session at once";
        // With 3 workers the full sentence must be present. With 1 there is no expected sentence,
        // so the shared ending is looked for and must be absent.
        EXPECT_EQ(SummarySays(c.summary.value_or(kSideBySideLine)), c.summary.has_value()) << SummaryText();
        EXPECT_EQ(SummarySays(kThisWindowLine), c.summary.has_value()) << SummaryText();

        Click(Page(SummaryPage()), "btnNext");
        EXPECT_EQ(Output(ConvertPage()).find(" at a time"), std::string::npos) << "the window loads one table after another:\n"
                                                                   << Output(ConvertPage());
        std::vector<std::string> collections;
        auto* items = On<QTableWidget>(2, "grdTables");
        for (int row = 0; row < items->rowCount(); ++row) {
            // Column 2 holds the collection. The rows are taken to be in the order of the first
            // page's list, since collections[i] is later counted against tables[i].
            collections.push_back(items->item(row, 2)->text().toStdString());
        }
        // Guards that pairing, as the last loop indexes both lists with one counter.
        ASSERT_EQ(collections.size(), tables.size());
        const std::string file = File(c.database + ".uls");
        SaveAs(ConvertPage(), file);
        EXPECT_EQ(TIniFile(file).ReadString("Convert", "Workers", "(none)"), c.saved.value_or("(none)"));
        {
            test::MessageCatcher questions(QMessageBox::No);
            Click(Page(ConvertPage()), "btnClose");
        }

        NewWizard<TNToNWizard>("TableSetToMongoCollectionSet", dialogManager_, false);
        wizard_->LoadSession(file);
        ASSERT_TRUE(Page(SummaryPage())->isVisible());
        EXPECT_EQ(On<QSpinBox>(SummaryPage(), "edtWorkers")->value(), c.workers) << "the loaded session's own";
        EXPECT_EQ(SummarySays(c.summary.value_or(kSideBySideLine)), c.summary.has_value()) << SummaryText();
        EXPECT_EQ(SummarySays(kThisWindowLine), c.summary.has_value()) << SummaryText();
        Click(Page(SummaryPage()), "btnCancel");

        const std::string log = RunFile(file, c.database);
        // As with the summary, the 1-worker case looks for the bare " at a time" and expects not
        // to find it.
        EXPECT_EQ(log.find(c.log.value_or(" at a time")) != std::string::npos, c.log.has_value()) << log;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const auto rows = servers_->QueryRows("DemoShop", "select count(*) from sales." + tables[i]);
            // Loading side by side must lose or double nothing, so each collection is compared
            // with its own table's row count and not just with a total.
            EXPECT_EQ(servers_->Count(c.database, collections[i]), std::stoll(*rows.at(0).at(0)))
                << tables[i] << " into " << collections[i] << "\n" << log;
        }
    }
}

TEST_F(SummaryPageGuiTest, TablesAtOnceFitsBesideTheErrorsAtTheUsualWindowSizes) {
    NewWizard<TNToNWizard>("TableSetToMongoCollectionSet", manager_);
    Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
    Click(Page(0), "btnNext");
    Click(Page(1), "btnNext");
    Click(Page(2), "btnNext");
    PassEmbedPage();
    ASSERT_TRUE(Page(SummaryPage())->isVisible());
    const QSize sizes[] = {{1280, 800}, {960, 640}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        Page(SummaryPage())->resize(size);
        // Lets the layout react to the new size; geometry read before that could still be the old
        // one.
        QApplication::processEvents();
        auto* label = On<QLabel>(SummaryPage(), "lblWorkers");
        auto* spin = On<QSpinBox>(SummaryPage(), "edtWorkers");
        auto* errors = On<QSpinBox>(SummaryPage(), "edtErrorsToAllow");
        // Positions are mapped to the page's coordinates, because widgets with different parents
        // cannot be compared by their own geometry.
        const QRect labelRect(label->mapTo(Page(SummaryPage()), QPoint(0, 0)), label->size());
        const QRect spinRect(spin->mapTo(Page(SummaryPage()), QPoint(0, 0)), spin->size());
        const QRect errorsRect(errors->mapTo(Page(SummaryPage()), QPoint(0, 0)), errors->size());
        EXPECT_GE(label->width(), label->sizeHint().width()) << "the caption is not cut";
        EXPECT_GE(spin->width(), spin->sizeHint().width());
        EXPECT_TRUE(Page(SummaryPage())->rect().contains(spinRect)) << "inside the window";
        // QRect::right() is the last column inside the rectangle, left plus width minus 1, so a
        // strict comparison means no shared column: a width of 10 at 0 ends at 9, and a neighbour
        // may start at 10.
        EXPECT_LT(errorsRect.right(), labelRect.left()) << "after the errors to allow";
        EXPECT_LT(labelRect.right(), spinRect.left());
        EXPECT_EQ(labelRect.center().y(), spinRect.center().y()) << "on one line";
    }
}

// Where the session fills a single collection, the count and its label are hidden, the value stays
// 1 and the summary has no line on it.
TEST_F(SummaryPageGuiTest, KindsThatFillOneCollectionHaveNoTablesAtOnce) {
    struct Case {
        const char* kind;
        // Takes a new wizard to its summary page. The steps differ by kind: the second one reaches
        // the page without the embed page.
        std::function<void()> toSummary;
    };
    const Case cases[] = {
        {"one table",
         [this] {
             OnTargetPage("summary_items", "summary_one_table");
             Click(Page(1), "btnNext");
             PassEmbedPage();
         }},
        {"similar tables into one collection",
         [this] {
             NewWizard<TNTo1Wizard>("TableSetToMongoCollection", manager_);
             Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
             Click(Page(0), "btnNext");
             Click(Page(1), "btnNext");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        c.toSummary();
        // Asked only after toSummary, so that it refers to the wizard of this case.
        const std::size_t summaryPage = SummaryPage();
        ASSERT_TRUE(Page(summaryPage)->isVisible());
        EXPECT_FALSE(On<QSpinBox>(summaryPage, "edtWorkers")->isVisible());
        EXPECT_FALSE(On<QLabel>(summaryPage, "lblWorkers")->isVisible());
        EXPECT_TRUE(On<QSpinBox>(summaryPage, "edtErrorsToAllow")->isVisible()) << "the rest of the page is there";
        EXPECT_EQ(wizard_->Session().Misc().Workers, 1);
        EXPECT_FALSE(SummarySays(kSideBySideLine)) << SummaryText();
        EXPECT_FALSE(SummarySays(kThisWindowLine)) << SummaryText();
        wizard_.reset();
    }
}

}  // namespace
}  // namespace stilbrook
