/*
 * Sets up merge loads on the wizard pages, runs them, and checks the log text, the documents in
 * MongoDB and the saved session file. The fixture seeds its own SQL tables once for the suite and
 * holds the helpers that read the key list, save a session, close a wizard and run the saved file
 * with the executable. The longer tests follow one path: fill the pages, run, save, close without
 * a question, then run the file again and compare the inserted, updated and unchanged counts.
 * Those counts depend on order, since each run builds on the documents left by the one before it
 * and on row changes made in between. Page 0 holds the source and page 1 the target and merge
 * settings, while later pages are found through SummaryPage, ConvertPage and PageOf.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <Qsci/qsciscintilla.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gui/GuiFixture.h"
#include "gui/MessageCatcher.h"
#include "mongo/BsonDocument.h"
#include "platform/IniFile.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"
#include "ui/main/DialogSessionPrompts.h"
#include "wizard/1To1Wizard.h"
#include "wizard/NTo1Wizard.h"
#include "wizard/NToNWizard.h"

namespace stilbrook {
namespace {

/// Nightly loads made on the real pages: a merge by a key, an incremental
/// read and deletes carried over, run from the wizard, saved, shown again
/// when reopened, and run again and again from the saved file by the
/// executable against both test servers.
class MergeWizardGuiTest : public test::GuiFixture {
protected:
    // The tests repeat this number as a literal in log texts and document counts, so a change here
    // must be made there too.
    static constexpr int kNightlyRows = 50;

    /// dbo.nightly: kNightlyRows rows at version 1, its code unique beside
    /// its primary key id; dbo.nightly_kinds: one column of each kind.
    static void SetUpTestSuite() {
        // This static function hides the base one and googletest calls only this one, so the base
        // set-up has to be called explicitly, and before servers_ is used.
        GuiFixture::SetUpTestSuite();
        std::string script =
            "create table dbo.nightly (id int not null primary key, code varchar(10) not null, name nvarchar(40), "
            "qty int, version int not null)\nGO\n"
            "create table dbo.nightly_kinds (id int primary key, name nvarchar(20), changed datetime2, qty smallint, "
            "price money, born date)\nGO\n"
            "insert into dbo.nightly_kinds values (1, N'one', '2024-05-01T10:00:00', 3, 1.50, '2001-02-03')\nGO\n";
        // For id 7 this adds the row (7, 'C7', N'item 7', 7, 1). Code and qty follow from the id,
        // which lets later checks predict a document's values.
        for (int id = 1; id <= kNightlyRows; ++id) {
            const std::string n = std::to_string(id);
            script += "insert into dbo.nightly values (" + n + ", 'C" + n + "', N'item " + n + "', " + n + ", 1)\n";
        }
        servers_->RunSql("DemoShop", script + "GO\n");
    }
    // The wizard was given dialogManager_, a member of this class, which is destroyed before the
    // base class's members. Resetting the wizard here makes it go first, while the manager and its
    // prompts still exist.
    ~MergeWizardGuiTest() override { wizard_.reset(); }

    // Uses this fixture's dialogManager_, so that session questions come up as real dialogs. With
    // show false the wizard stays hidden until a session is loaded into it.
    template <class TWizard>
    void Open(const std::string& convertType, bool show = true) {
        GuiFixture::NewWizard<TWizard>(convertType, dialogManager_, show);
    }
    std::string File(const std::string& name) const { return logon_.Dirs().File(name); }
    // Looked up on every call, so it follows the wizard that is open now and not one replaced by a
    // later Open.
    QListWidget* Keys() const { return On<QListWidget>(1, "lstKeyFields"); }
    /// The key list as "name=1" (ticked) or "name=0", top to bottom.
    std::vector<std::string> KeyList() const {
        std::vector<std::string> items;
        for (int i = 0; i < Keys()->count(); ++i) {
            QListWidgetItem* item = Keys()->item(i);
            items.push_back(item->text().toStdString() + (item->checkState() == Qt::Checked ? "=1" : "=0"));
        }
        return items;
    }
    // The name must match exactly one item. A failed ASSERT_EQ returns from this helper only, and
    // the calling test goes on with the tick unchanged.
    void Tick(const QString& column, bool ticked) {
        const QList<QListWidgetItem*> found = Keys()->findItems(column, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << column.toStdString();
        found.front()->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    static std::vector<std::string> Items(QComboBox* combo) {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
        return items;
    }
    // setEditText alone does not emit textEdited, which Qt keeps for a user's typing, so the
    // signal is sent here as well.
    void TypeCollection(const QString& name) {
        auto* collection = On<QComboBox>(1, "cbbDestCollection");
        collection->setEditText(name);
        emit collection->lineEdit()->textEdited(name);
    }
    /// The summary page's text.
    std::string SummaryText() const {
        // Without the text box the result is an empty string, so a caller's search fails as an
        // ordinary expectation instead of a null pointer being followed.
        auto* summary = On<QPlainTextEdit>(SummaryPage(), "memSummary");
        return summary == nullptr ? std::string() : summary->toPlainText().toStdString();
    }

    /// Saves through the convert page's "Save Session" into `file`.
    void SaveAs(std::size_t convertPage, const std::string& file) {
        // The catcher must exist before the click, because the save dialog is answered while the
        // click is being handled. Exactly one dialog is allowed, so an extra question about the
        // session fails the helper.
        test::MessageCatcher answers(QMessageBox::Ok, [&](QDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("edtSessionFile"))->setText(QString::fromStdString(file));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        });
        Click(Page(convertPage), "btnSaveSession");
        ASSERT_EQ(answers.Dialogs, 1);
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    /// Closes the wizard from a page; a session as it was saved asks nothing.
    void CloseUnchanged(std::size_t page, const char* button) {
        // If a question does come up, it is answered No and its text is reported. The message
        // after the check is evaluated only on failure, so front() is not called on an empty list.
        test::MessageCatcher questions(QMessageBox::No);
        Click(Page(page), button);
        EXPECT_TRUE(questions.Texts.empty()) << questions.Texts.front();
    }
    /// Runs the saved file with the executable into the MongoDB database
    /// `database`; the run's log.
    std::string RunFile(const std::string& file, const std::string& database) {
        // The log is named after the database, so two runs into one database share a file.
        // Removing it first keeps counts from the earlier run out of the text that is returned.
        const std::string log = File(database + ".log");
        std::filesystem::remove(log);
        std::vector<std::string> arguments{"session=" + file, "logfile=" + log};
        // The logon parameters name the target database for this run, so one session file can fill
        // a database other than the one the wizard wrote to.
        for (const std::string& param : servers_->LogonParams("DemoShop", database)) arguments.push_back(param);
        const test::ProcessResult run = test::RunProcess(STILBROOK_BINARY, arguments, logon_.Dirs().Environment());
        // A non-fatal check, so the log still goes back to the caller after a failed run.
        EXPECT_EQ(run.ExitCode, 0) << test::FileText(log);
        return test::FileText(log);
    }
    /// The documents of a collection by their "_id" as shell JSON.
    std::map<std::string, TBsonDocument> ById(const std::string& database, const std::string& collection) const {
        std::map<std::string, TBsonDocument> documents;
        for (auto& document : servers_->Documents(database, collection)) {
            // The key is made from a clone with every other field removed, giving text such as
            // {"_id": "C7"}. Keys are listed from the untouched document while the clone shrinks,
            // and the document is moved into the map only after that.
            TBsonDocument id = document.Clone();
            for (const std::string& key : document.Keys()) {
                if (key != "_id") id.Remove(key);
            }
            documents.emplace(id.ToJson(false), std::move(document));
        }
        return documents;
    }
    // Puts the whole log into the failure message, since the text sought is usually just one part
    // of a line.
    static void ExpectLogged(const std::string& log, const std::string& text) {
        EXPECT_NE(log.find(text), std::string::npos) << "no \"" << text << "\" in\n" << log;
    }

    // Members are built in the order they are declared, and the manager takes the prompts, so
    // dialogPrompts_ has to stay above dialogManager_.
    TDialogSessionPrompts dialogPrompts_{logon_.SourceLogonOption(), logon_.TargetLogonOption()};
    TSessionManager dialogManager_{dialogPrompts_};
};

TEST_F(MergeWizardGuiTest, TheSourcePageOffersDateColumnsBeforeIntegerOnesAndNoOtherType) {
    Open<T1To1Wizard>("TableToMongoCollection");
    auto* column = On<QComboBox>(0, "cbbIncrementalColumn");
    auto* everything = On<QCheckBox>(0, "chkReadEverything");
    auto* overlap = On<QSpinBox>(0, "edtOverlapSeconds");
    Choose(On<QComboBox>(0, "cbbSourceTable"), "nightly_kinds");
    // The entry for no column comes first, then the date types, then the integers, each group in
    // table order. So born, the last column of the table, stands ahead of id, the first; name and
    // price are left out.
    EXPECT_EQ(Items(column), (std::vector<std::string>{"(none: read every row)", "changed (datetime2)", "born (date)",
                                                       "id (int)", "qty (smallint)"}));
    EXPECT_EQ(column->currentIndex(), 0);
    // With no incremental column every row is read anyway, so the box has nothing to override
    // until a column is chosen.
    EXPECT_FALSE(everything->isEnabled());
    EXPECT_TRUE(overlap->isHidden());
    Choose(column, "changed (datetime2)");
    EXPECT_TRUE(everything->isEnabled());
    EXPECT_FALSE(overlap->isHidden()) << "a date column may be read again below its mark";
    // The overlap is counted in seconds, which has no meaning for an integer mark.
    Choose(column, "qty (smallint)");
    EXPECT_TRUE(overlap->isHidden());

    Open<T1To1Wizard>("QueryToMongoCollection");
    Page(0)->findChild<QsciScintilla*>(QStringLiteral("edtSql"))
        ->setText("select id, name, changed from dbo.nightly_kinds");
    // For a query the columns are fetched by this button, so the list is checked only after the
    // click. The nvarchar column name is selected too, yet is not offered.
    Click(Page(0), "btnGetFields");
    EXPECT_EQ(Items(On<QComboBox>(0, "cbbIncrementalColumn")),
              (std::vector<std::string>{"(none: read every row)", "changed (datetime2)", "id (int)"}))
        << "the query's own columns";
}

TEST_F(MergeWizardGuiTest, AMergeByAnotherKeyReadingOnlyChangedRowsIsSavedShownAgainAndRunByTheProgram) {
    Open<T1To1Wizard>("TableToMongoCollection");
    Choose(On<QComboBox>(0, "cbbSourceTable"), "nightly");
    Choose(On<QComboBox>(0, "cbbIncrementalColumn"), "version (int)");
    Click(Page(0), "btnNext");
    auto* group = On<QGroupBox>(1, "grpMerge");
    EXPECT_TRUE(group->isHidden()) << "Append has no merge settings";
    Choose(On<QComboBox>(1, "cbbLoadType"), "Merge");
    EXPECT_FALSE(group->isHidden());
    EXPECT_EQ(KeyList(), (std::vector<std::string>{"id=1", "code=0", "name=0", "qty=0", "version=0"}))
        << "the primary key, ticked";
    EXPECT_EQ(On<QLabel>(1, "lblKeyNote")->text(), "The primary key is id.");
    EXPECT_TRUE(On<QRadioButton>(1, "rbIdFromKey")->isChecked());
    EXPECT_FALSE(On<QSpinBox>(1, "edtMaxDeletePercent")->isEnabled()) << "no deletes, no limit";
    // Moves the merge key from the primary key to code, which is unique as well. From here _id
    // must come from code, and id becomes an ordinary field.
    Tick("id", false);
    Tick("code", true);
    On<QCheckBox>(1, "chkSyncDeletes")->click();
    On<QSpinBox>(1, "edtMaxDeletePercent")->setValue(20);
    TypeCollection("nightly_merge");
    Click(Page(1), "btnNext");
    PassEmbedPage();
    ASSERT_TRUE(Page(SummaryPage())->isVisible());
    const std::string summary = SummaryText();
    // An incremental column is chosen, but nothing has been run yet, so the summary must announce
    // a full read that records the first mark.
    for (const char* line : {"Merge by key code; _id is the key's value.",
                             "Reads every row (no earlier run), then records the mark of version.",
                             "Carries deletes over: the documents whose key is no longer in the source are deleted, "
                             "at most 20% of the collection"}) {
        EXPECT_NE(summary.find(line), std::string::npos) << summary;
    }

    Click(Page(SummaryPage()), "btnNext");
    ExpectLogged(Output(ConvertPage()), "Verified: 50 rows read, 50 written (50 inserted, 0 updated, 0 unchanged), 0 rejected");
    auto documents = ById(kMongoDatabase, "nightly_merge");
    ASSERT_EQ(documents.size(), 50u) << Output(ConvertPage());
    // The _id holds the bare code rather than a sub-document, because the key has one column. The
    // source column id is still carried along as a field with the value 7.
    ASSERT_EQ(documents.count(R"({"_id": "C7"})"), 1u) << "_id is the code";
    EXPECT_EQ(documents.at(R"({"_id": "C7"})").GetInt64("id"), 7);
    const std::string file = File("nightly.uld");
    SaveAs(ConvertPage(), file);
    const TIniFile saved(file);
    // ReadString is given "" as its default, so the IdFrom entry is met by an empty value and by
    // an absent one alike.
    const std::map<std::string, std::string> keys{{"LoadType", "Merge"},          {"KeyFields", "code"},
                                                  {"IncrementalColumn", "version"}, {"SyncDeletes", "1"},
                                                  {"MaxDeletePercent", "20"},       {"IdFrom", ""}};
    for (const auto& [key, value] : keys) EXPECT_EQ(saved.ReadString("Convert", key, ""), value) << key;
    CloseUnchanged(ConvertPage(), "btnClose");

    // Opened hidden, because LoadSession is what brings the wizard up, and it lands on the summary
    // page and not on page 0.
    Open<T1To1Wizard>("TableToMongoCollection", false);
    wizard_->LoadSession(file);
    ASSERT_TRUE(Page(SummaryPage())->isVisible());
    // The run above read rows that all had version 1, so the mark is 1 and the summary now speaks
    // of rows above it instead of every row.
    EXPECT_NE(SummaryText().find("Reads the rows with version above the last run's mark (1)."), std::string::npos)
        << SummaryText();
    Click(Page(SummaryPage()), "btnBack");
    ASSERT_TRUE(Page(PageOf("TEmbedDlg"))->isVisible()) << "Back from the summary goes to the embedded tables";
    Click(Page(PageOf("TEmbedDlg")), "btnBack");
    EXPECT_EQ(On<QComboBox>(1, "cbbLoadType")->currentText(), "Merge");
    EXPECT_FALSE(On<QGroupBox>(1, "grpMerge")->isHidden());
    // On reopening, the ticked key is listed first and the other columns follow in table order, so
    // code now stands before id.
    EXPECT_EQ(KeyList(), (std::vector<std::string>{"code=1", "id=0", "name=0", "qty=0", "version=0"}));
    EXPECT_TRUE(On<QRadioButton>(1, "rbIdFromKey")->isChecked());
    EXPECT_TRUE(On<QCheckBox>(1, "chkSyncDeletes")->isChecked());
    EXPECT_EQ(On<QSpinBox>(1, "edtMaxDeletePercent")->value(), 20);
    Click(Page(1), "btnBack");
    EXPECT_EQ(On<QComboBox>(0, "cbbIncrementalColumn")->currentText(), "version (int)");
    EXPECT_FALSE(On<QCheckBox>(0, "chkReadEverything")->isChecked());
    // Paging back through a loaded session must not count as a change, so even Cancel asks
    // nothing.
    CloseUnchanged(0, "btnCancel");

    // Night after night, from the saved file.
    std::string log = RunFile(file, "rt_cli_nightly");
    ExpectLogged(log, "(50 inserted, 0 updated, 0 unchanged)");
    // Raising version together with qty is what brings the row into the next read. The window is
    // version > 1 and <= 2, which holds row 7 alone; with version left at 1 the new qty would not
    // be read.
    servers_->RunSql("DemoShop", "update dbo.nightly set qty = 700, version = 2 where id = 7\n");
    log = RunFile(file, "rt_cli_nightly");
    ExpectLogged(log, "Reading rows of DemoShop.dbo.nightly with version > 1 and version <= 2");
    ExpectLogged(log, "Verified: 1 row read, 1 written (0 inserted, 1 updated, 0 unchanged), 0 rejected");
    documents = ById("rt_cli_nightly", "nightly_merge");
    // Deletes are carried over in this session, yet the 49 rows below the window must not be taken
    // for deleted. All 50 documents remain, and C8 still has its first qty of 8.
    ASSERT_EQ(documents.size(), 50u);
    EXPECT_EQ(documents.at(R"({"_id": "C7"})").GetInt64("qty"), 700);
    EXPECT_EQ(documents.at(R"({"_id": "C8"})").GetInt64("qty"), 8);
}

TEST_F(MergeWizardGuiTest, AMergeByTheCompositePrimaryKeyRunAgainUpdatesOnlyTheChangedRow) {
    Open<T1To1Wizard>("TableToMongoCollection");
    Choose(On<QComboBox>(0, "cbbSourceTable"), "order_items");
    Click(Page(0), "btnNext");
    Choose(On<QComboBox>(1, "cbbLoadType"), "Merge");
    // Both columns of the primary key come ticked, in key order, and that order returns in the
    // summary and in _id.
    EXPECT_EQ(KeyList(), (std::vector<std::string>{"order_id=1", "line_no=1", "product_id=0", "quantity=0",
                                                   "unit_price=0", "discount=0"}));
    EXPECT_EQ(On<QLabel>(1, "lblKeyNote")->text(), "The primary key is order_id, line_no.");
    TypeCollection("rt_order_items");
    Click(Page(1), "btnNext");
    PassEmbedPage();
    EXPECT_NE(SummaryText().find("Merge by key order_id, line_no (the primary key); _id is the key's value."),
              std::string::npos)
        << SummaryText();
    EXPECT_NE(SummaryText().find("Does not carry deletes over"), std::string::npos) << SummaryText();
    Click(Page(SummaryPage()), "btnNext");
    const auto rows = servers_->QueryRows("DemoShop", "select count(*) from dbo.order_items");
    // The expected count is asked of the server, so the test does not depend on how many rows are
    // seeded. It must exceed 1 for the later run to have both an updated and an unchanged row.
    const std::int64_t count = std::stoll(*rows.at(0).at(0));
    ASSERT_GT(count, 1);
    ExpectLogged(Output(ConvertPage()), "(" + std::to_string(count) + " inserted, 0 updated, 0 unchanged)");
    const std::string file = File("order_items.uld");
    SaveAs(ConvertPage(), file);
    // The default "(none)" tells an absent entry from an empty one. KeyFields is not written while
    // the key is the table's own; the test above, with another key, finds "code" there.
    EXPECT_EQ(TIniFile(file).ReadString("Convert", "KeyFields", "(none)"), "(none)") << "the table's own key";
    CloseUnchanged(ConvertPage(), "btnClose");

    std::string log = RunFile(file, "rt_cli_items");
    ExpectLogged(log, "(" + std::to_string(count) + " inserted, 0 updated, 0 unchanged)");
    const auto first = servers_->QueryRows("DemoShop", "select top 1 order_id from dbo.order_items order by order_id");
    const std::string order = *first.at(0).at(0);
    servers_->RunSql("DemoShop",
                     "update dbo.order_items set quantity = 999 where order_id = " + order + " and line_no = 1\n");
    log = RunFile(file, "rt_cli_items");
    // No incremental column was chosen, so the second run reads every row again and the comparison
    // with the stored documents decides: one is updated and the other count - 1 are left as they
    // are.
    ExpectLogged(log, "(0 inserted, 1 updated, " + std::to_string(count - 1) + " unchanged)");
    const auto documents = ById("rt_cli_items", "rt_order_items");
    EXPECT_EQ(static_cast<std::int64_t>(documents.size()), count);
    // The raw strings leave the bracket of NumberLong open for the order number. For order 1 the
    // text is {"_id": {"order_id": NumberLong(1), "line_no": NumberLong(1)}}, and it must match
    // ToJson character for character, including the order of the key columns.
    const std::string id = R"({"_id": {"order_id": NumberLong()" + order + R"(), "line_no": NumberLong(1)}})";
    ASSERT_EQ(documents.count(id), 1u) << "_id is the composite key; one of them: " << documents.begin()->first;
    EXPECT_EQ(documents.at(id).GetInt64("quantity"), 999);
}

TEST_F(MergeWizardGuiTest, TablesIntoCollectionsMergeEachByItsPrimaryKey) {
    Open<TNToNWizard>("TableSetToMongoCollectionSet");
    Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
    auto* tables = On<QTableWidget>(0, "grdTableList");
    for (int row = 0; row < tables->rowCount(); ++row) {
        // Only sales_2023_q2 stays ticked, so the counts in the log are those of a single table.
        if (tables->item(row, 1)->text() != "sales_2023_q2") tables->item(row, 0)->setCheckState(Qt::Unchecked);
    }
    Click(Page(0), "btnNext");
    auto* group = On<QGroupBox>(1, "grpMerge");
    EXPECT_TRUE(group->isHidden());
    // This wizard's page offers the load type as radio buttons, where the other wizards have the
    // cbbLoadType list.
    On<QRadioButton>(1, "rbMerge")->click();
    EXPECT_FALSE(group->isHidden());
    EXPECT_EQ(On<QLabel>(1, "lblKeyNote")->text(),
              "Each table's own primary key (a table without one fails its item).");
    Click(Page(1), "btnNext");
    Click(Page(2), "btnNext");
    PassEmbedPage();
    EXPECT_NE(SummaryText().find("Merge by key: each table's primary key; _id is the key's value."),
              std::string::npos)
        << SummaryText();
    Click(Page(SummaryPage()), "btnNext");
    ExpectLogged(Output(ConvertPage()), "(400 inserted, 0 updated, 0 unchanged)");
    const auto documents = ById(kMongoDatabase, "sales_2023_q2");
    ASSERT_EQ(documents.size(), 400u);
    // One document is enough for the type check, since all of them take _id from the same key
    // column.
    EXPECT_EQ(documents.begin()->second.TypeOf("_id"), TBsonType::Int64) << "_id is sale_id";
    const std::string file = File("sales.ula");
    SaveAs(ConvertPage(), file);
    EXPECT_EQ(TIniFile(file).ReadString("Convert", "LoadType", ""), "Merge");
    CloseUnchanged(ConvertPage(), "btnClose");
    // Runs into the same database the wizard has just filled, unlike the tests above, so all 400
    // rows find their documents with equal content and nothing is written anew.
    ExpectLogged(RunFile(file, kMongoDatabase), "(0 inserted, 0 updated, 400 unchanged)");
}

TEST_F(MergeWizardGuiTest, SimilarTablesIntoOneCollectionCannotCarryDeletesOver) {
    Open<TNTo1Wizard>("TableSetToMongoCollection");
    Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
    // Without regions, the three sales tables remain and the first of them supplies the key list.
    On<QTableWidget>(0, "grdTableList")->item(0, 0)->setCheckState(Qt::Unchecked);  // regions
    Click(Page(0), "btnNext");
    Choose(On<QComboBox>(1, "cbbLoadType"), "Merge");
    EXPECT_EQ(KeyList().front(), "sale_id=1") << "the first table's primary key";
    // A key missing from one table may belong to a row of another, so the box is disabled and the
    // note gives the reason.
    EXPECT_FALSE(On<QCheckBox>(1, "chkSyncDeletes")->isEnabled());
    EXPECT_FALSE(On<QLabel>(1, "lblDeletesNote")->isHidden());
    EXPECT_EQ(On<QLabel>(1, "lblDeletesNote")->text(),
              "Several tables fill this collection: deletes cannot be carried over.");
}

}  // namespace
}  // namespace stilbrook
