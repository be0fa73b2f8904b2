#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <Qsci/qsciscintilla.h>

#include <filesystem>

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
#include "ui/wizard/WizardDlg.h"

namespace stilbrook {
namespace {

/// A session of each kind made on the real pages: run from the wizard, saved,
/// reopened and run again from the wizard, and run from the saved file by
/// the executable. All three runs must leave the same documents, and the
/// reopened pages must show what was saved.
class SessionRoundTripGuiTest : public test::GuiFixture {
protected:
    ~SessionRoundTripGuiTest() override { wizard_.reset(); }

    template <class TWizard>
    void Open(const std::string& convertType, bool show = true) {
        GuiFixture::NewWizard<TWizard>(convertType, dialogManager_, show);
    }
    std::string File(const std::string& name) const { return logon_.Dirs().File(name); }

    /// Saves through the convert page's "Save Session" into `file`.
    void SaveAs(std::size_t convertPage, const std::string& file) {
        test::MessageCatcher answers(QMessageBox::Ok, [&](QDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("edtSessionFile"))->setText(QString::fromStdString(file));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
        });
        Click(Page(convertPage), "btnSaveSession");
        ASSERT_EQ(answers.Dialogs, 1);
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    /// Closes the wizard from a page: a session just saved asks nothing.
    void CloseSaved(std::size_t page) {
        // "No": a question asked wrongly fails the test instead of opening a dialog.
        test::MessageCatcher questions(QMessageBox::No);
        Click(Page(page), "btnClose");
        EXPECT_TRUE(questions.Texts.empty()) << questions.Texts.front();
    }
    /// Runs the saved file with the executable into the MongoDB database `database`.
    void RunFile(const std::string& file, const std::string& database) {
        std::vector<std::string> arguments{"session=" + file, "logfile=" + File(database + ".log")};
        for (const std::string& param : servers_->LogonParams("DemoShop", database)) arguments.push_back(param);
        const test::ProcessResult run = test::RunProcess(STILBROOK_BINARY, arguments, logon_.Dirs().Environment());
        EXPECT_EQ(run.ExitCode, 0) << test::FileText(File(database + ".log"));
    }
    /// The documents of a collection as shell JSON, without a generated "_id".
    std::vector<std::string> Texts(const std::string& database, const std::string& collection) const {
        std::vector<std::string> texts;
        for (const auto& document : servers_->Documents(database, collection)) {
            TBsonDocument copy = document.Clone();
            if (copy.TypeOf("_id") == TBsonType::ObjectId) copy.Remove("_id");
            texts.push_back(copy.ToJson(false));
        }
        return texts;
    }
    static QString Cell(QTableWidget* grid, int row, int column) { return grid->item(row, column)->text(); }

    TDialogSessionPrompts dialogPrompts_{logon_.SourceLogonOption(), logon_.TargetLogonOption()};
    TSessionManager dialogManager_{dialogPrompts_};
};

TEST_F(SessionRoundTripGuiTest, OneTableWithPathsRenamesAndALeftOutColumn) {
    Open<T1To1Wizard>("TableToMongoCollection");
    Choose(On<QComboBox>(0, "cbbSourceTable"), "suppliers");
    Click(Page(0), "btnNext");
    auto* fields = On<QTableWidget>(1, "grdFields");
    ASSERT_EQ(Cell(fields, 2, 1), "contact");
    fields->item(1, 2)->setText("supplier.name");
    fields->item(2, 2)->setText("supplier/contact");
    EXPECT_EQ(Cell(fields, 2, 2), "supplier_contact") << "the field shows as it is stored";
    fields->item(4, 0)->setCheckState(Qt::Unchecked);
    Choose(On<QComboBox>(1, "cbbLoadType"), "Replace");
    On<QComboBox>(1, "cbbDestCollection")->setEditText("rt_suppliers");
    emit On<QComboBox>(1, "cbbDestCollection")->lineEdit()->textEdited("rt_suppliers");
    EXPECT_EQ(Cell(fields, 2, 2), "supplier_contact") << "another collection keeps the map";
    EXPECT_EQ(fields->item(4, 0)->checkState(), Qt::Unchecked);
    Click(Page(1), "btnNext");
    PassEmbedPage();
    Click(Page(SummaryPage()), "btnNext");
    const auto fromWizard = Texts(kMongoDatabase, "rt_suppliers");
    ASSERT_FALSE(fromWizard.empty()) << Output(ConvertPage());
    EXPECT_NE(fromWizard[0].find(R"("supplier_contact": ")"), std::string::npos) << fromWizard[0];
    EXPECT_NE(fromWizard[0].find(R"("supplier": {"name": ")"), std::string::npos) << fromWizard[0];
    EXPECT_EQ(fromWizard[0].find("rating"), std::string::npos) << fromWizard[0];
    const std::string file = File("suppliers.uld");
    SaveAs(ConvertPage(), file);
    CloseSaved(ConvertPage());

    Open<T1To1Wizard>("TableToMongoCollection", false);
    wizard_->LoadSession(file);
    Click(Page(SummaryPage()), "btnBack");
    ASSERT_TRUE(Page(PageOf("TEmbedDlg"))->isVisible()) << "Back from the summary goes to the embedded tables";
    Click(Page(PageOf("TEmbedDlg")), "btnBack");
    fields = On<QTableWidget>(1, "grdFields");
    EXPECT_EQ(Cell(fields, 1, 2), "supplier.name");
    EXPECT_EQ(fields->item(4, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(On<QComboBox>(1, "cbbLoadType")->currentText(), "Replace");
    Click(Page(1), "btnNext");
    PassEmbedPage();
    Click(Page(SummaryPage()), "btnNext");
    EXPECT_EQ(Texts(kMongoDatabase, "rt_suppliers"), fromWizard) << Output(ConvertPage());
    RunFile(file, "rt_cli_uld");
    EXPECT_EQ(Texts("rt_cli_uld", "rt_suppliers"), fromWizard);
}

TEST_F(SessionRoundTripGuiTest, AQueryKeepsItsMapWhenTheCollectionIsTypedAndEmptyTextStaysText) {
    Open<T1To1Wizard>("QueryToMongoCollection");
    Page(0)->findChild<QsciScintilla*>(QStringLiteral("edtSql"))
        ->setText("select supplier_id, name, '' as blank, null as missing from dbo.suppliers");
    {
        test::MessageCatcher messages(QMessageBox::Ok);
        Click(Page(0), "btnNext");
        ASSERT_TRUE(messages.Texts.empty()) << messages.Texts.front();
    }
    auto* fields = On<QTableWidget>(1, "grdFields");
    fields->item(0, 2)->setText("_id");
    fields->item(1, 2)->setText("supplierName");
    On<QComboBox>(1, "cbbDestCollection")->setEditText("rt_query");
    emit On<QComboBox>(1, "cbbDestCollection")->lineEdit()->textEdited("rt_query");
    EXPECT_EQ(Cell(fields, 1, 2), "supplierName") << "typing the collection keeps the map";
    Choose(On<QComboBox>(1, "cbbLoadType"), "Replace");
    Click(Page(1), "btnNext");
    Click(Page(2), "btnNext");
    const auto fromWizard = Texts(kMongoDatabase, "rt_query");
    ASSERT_FALSE(fromWizard.empty()) << Output(3);
    EXPECT_NE(fromWizard[0].find(R"("supplierName": ")"), std::string::npos) << fromWizard[0];
    EXPECT_NE(fromWizard[0].find(R"("blank": "", "missing": null)"), std::string::npos) << fromWizard[0];
    const std::string file = File("query.ulq");
    SaveAs(3, file);
    CloseSaved(3);

    Open<T1To1Wizard>("QueryToMongoCollection", false);
    wizard_->LoadSession(file);
    Click(Page(2), "btnNext");
    EXPECT_EQ(Texts(kMongoDatabase, "rt_query"), fromWizard) << Output(3);
    RunFile(file, "rt_cli_ulq");
    EXPECT_EQ(Texts("rt_cli_ulq", "rt_query"), fromWizard);
}

TEST_F(SessionRoundTripGuiTest, TablesIntoCollectionsWithATypedNewCollectionAndItsFieldMap) {
    Open<TNToNWizard>("TableSetToMongoCollectionSet");
    Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
    auto* tables = On<QTableWidget>(0, "grdTableList");
    for (int row = 0; row < tables->rowCount(); ++row) {
        const QString name = Cell(tables, row, 1);
        if (name != "regions" && name != "sales_2023_q1") tables->item(row, 0)->setCheckState(Qt::Unchecked);
    }
    Click(Page(0), "btnNext");
    Page(1)->findChild<QRadioButton*>(QStringLiteral("rbReplace"))->click();
    Click(Page(1), "btnNext");
    auto* items = On<QTableWidget>(2, "grdTables");
    ASSERT_EQ(items->rowCount(), 2);
    items->item(0, 2)->setText("rt_regions");
    EXPECT_EQ(Cell(items, 0, 2), "rt_regions") << "a typed name is taken as typed";
    {
        // A new collection's fields are mapped like any other's.
        test::MessageCatcher mapped(QMessageBox::Ok, [&](QDialog* dialog) {
            auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("grdFields"));
            ASSERT_NE(grid, nullptr);
            grid->item(0, 2)->setText("_id");
            grid->item(2, 0)->setCheckState(Qt::Unchecked);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        emit items->cellClicked(0, 3);
        ASSERT_EQ(mapped.Dialogs, 1) << (mapped.Texts.empty() ? "" : mapped.Texts.front());
    }
    Click(Page(2), "btnNext");
    PassEmbedPage();
    Click(Page(SummaryPage()), "btnNext");
    const auto regions = Texts(kMongoDatabase, "rt_regions");
    ASSERT_EQ(regions.size(), 4u) << Output(ConvertPage());
    EXPECT_EQ(regions[0].find("manager"), std::string::npos) << regions[0];
    EXPECT_EQ(regions[0].rfind(R"({"_id": ")", 0), 0u) << regions[0];
    const auto quarter = Texts(kMongoDatabase, "sales_2023_q1");
    ASSERT_EQ(quarter.size(), 400u);
    const std::string file = File("tables.ula");
    SaveAs(ConvertPage(), file);
    EXPECT_EQ(TIniFile(file).ReadString("Convert", "LoadType", ""), "Replace") << "the value, not the caption";
    CloseSaved(ConvertPage());

    Open<TNToNWizard>("TableSetToMongoCollectionSet", false);
    wizard_->LoadSession(file);
    Click(Page(SummaryPage()), "btnBack");
    ASSERT_TRUE(Page(PageOf("TEmbedDlg"))->isVisible()) << "Back from the summary goes to the embedded tables";
    Click(Page(PageOf("TEmbedDlg")), "btnBack");
    items = On<QTableWidget>(2, "grdTables");
    EXPECT_EQ(Cell(items, 0, 2), "rt_regions");
    {
        test::MessageCatcher shown(QMessageBox::Ok, [&](QDialog* dialog) {
            auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("grdFields"));
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Checked) << "the Include boxes show what was saved";
            EXPECT_EQ(grid->item(2, 0)->checkState(), Qt::Unchecked);
            EXPECT_EQ(Cell(grid, 0, 2), "_id");
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        emit items->cellClicked(0, 3);
        EXPECT_EQ(shown.Dialogs, 1);
    }
    Click(Page(2), "btnNext");
    PassEmbedPage();
    Click(Page(SummaryPage()), "btnNext");
    EXPECT_EQ(Texts(kMongoDatabase, "rt_regions"), regions) << Output(ConvertPage());
    EXPECT_EQ(Texts(kMongoDatabase, "sales_2023_q1").size(), 400u) << "Replace, not appended";
    RunFile(file, "rt_cli_ula");
    EXPECT_EQ(Texts("rt_cli_ula", "rt_regions"), regions);
    RunFile(file, "rt_cli_ula");
    EXPECT_EQ(Texts("rt_cli_ula", "sales_2023_q1").size(), 400u) << "a second run replaces too";
}

TEST_F(SessionRoundTripGuiTest, TwoTablesTypedIntoOneCollectionWithReplaceAreBothKept) {
    Open<TNToNWizard>("TableSetToMongoCollectionSet");
    Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
    auto* tables = On<QTableWidget>(0, "grdTableList");
    for (int row = 0; row < tables->rowCount(); ++row) {
        const QString name = Cell(tables, row, 1);
        if (name != "sales_2023_q2" && name != "sales_2023_q3") tables->item(row, 0)->setCheckState(Qt::Unchecked);
    }
    Click(Page(0), "btnNext");
    Page(1)->findChild<QRadioButton*>(QStringLiteral("rbReplace"))->click();
    Click(Page(1), "btnNext");
    auto* items = On<QTableWidget>(2, "grdTables");
    ASSERT_EQ(items->rowCount(), 2);
    items->item(0, 2)->setText("rt_both");
    items->item(1, 2)->setText("rt_both");
    {
        test::MessageCatcher messages(QMessageBox::Ok);
        Click(Page(2), "btnNext");
        PassEmbedPage();
        ASSERT_TRUE(messages.Texts.empty()) << "a typed new collection needs no map of its own: " << messages.Texts.front();
    }
    EXPECT_EQ(On<QSpinBox>(SummaryPage(), "edtErrorsToAllow")->text(), "0 (no limit)") << "the box says what 0 means";
    Click(Page(SummaryPage()), "btnNext");
    EXPECT_EQ(servers_->Count(kMongoDatabase, "rt_both"), 800) << "the second table did not drop the first\n"
                                                               << Output(ConvertPage());
    EXPECT_EQ(Output(ConvertPage()).find("NOT VERIFIED"), std::string::npos) << Output(ConvertPage());
}

TEST_F(SessionRoundTripGuiTest, SimilarTablesAllFollowTheMapMadeOnTheFirst) {
    Open<TNTo1Wizard>("TableSetToMongoCollection");
    Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
    auto* tables = On<QTableWidget>(0, "grdTableList");
    tables->item(0, 0)->setCheckState(Qt::Unchecked);  // regions
    Click(Page(0), "btnNext");
    auto* fields = On<QTableWidget>(1, "grdFields");
    ASSERT_EQ(Cell(fields, 3, 1), "amount");
    fields->item(3, 2)->setText("revenue");
    fields->item(5, 2)->setText("sales_rep");
    fields->item(4, 0)->setCheckState(Qt::Unchecked);  // units
    Choose(On<QComboBox>(1, "cbbLoadType"), "Replace");
    On<QComboBox>(1, "cbbDestCollection")->setEditText("rt_sales");
    emit On<QComboBox>(1, "cbbDestCollection")->lineEdit()->textEdited("rt_sales");
    Click(Page(1), "btnNext");
    Click(Page(2), "btnNext");
    const auto fromWizard = Texts(kMongoDatabase, "rt_sales");
    ASSERT_EQ(fromWizard.size(), 1200u) << Output(3);
    for (std::size_t i : {0u, 400u, 800u, 1199u}) {
        EXPECT_NE(fromWizard[i].find(R"("revenue": )"), std::string::npos) << fromWizard[i];
        EXPECT_NE(fromWizard[i].find(R"("sales_rep": ")"), std::string::npos) << fromWizard[i];
        EXPECT_NE(fromWizard[i].find(R"("sold_on": ISODate)"), std::string::npos) << fromWizard[i];
        EXPECT_EQ(fromWizard[i].find("units"), std::string::npos) << fromWizard[i];
    }
    const std::string file = File("sales.uls");
    SaveAs(3, file);
    CloseSaved(3);

    Open<TNTo1Wizard>("TableSetToMongoCollection", false);
    wizard_->LoadSession(file);
    Click(Page(2), "btnNext");
    EXPECT_EQ(Texts(kMongoDatabase, "rt_sales"), fromWizard) << Output(3);
    RunFile(file, "rt_cli_uls");
    EXPECT_EQ(Texts("rt_cli_uls", "rt_sales"), fromWizard);
}

TEST_F(SessionRoundTripGuiTest, TheMapPageRefusesAMapThatWouldLoseAColumnAndSaysWhenANewSourceRebuildsIt) {
    Open<T1To1Wizard>("TableToMongoCollection");
    Choose(On<QComboBox>(0, "cbbSourceTable"), "suppliers");
    Click(Page(0), "btnNext");
    auto* fields = On<QTableWidget>(1, "grdFields");
    struct Case {
        const char* second;
        const char* third;
        std::string message;
    };
    const Case cases[] = {
        {"name", "name", "field #3 should not same as field #2 please change it."},
        {"a/b", "a_b", "field #3 should not same as field #2 please change it."},  // shown as stored
        {"x", "x..y", "field #3 (\"x..y\") has an empty part between its dots, please change it."},
        {"a", "a.b",
         "field #3 (\"a.b\") and field #2 (\"a\") cannot both be stored: one holds a value where the other needs "
         "an embedded document, please change it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fields->item(1, 2)->setText(c.second);
        fields->item(2, 2)->setText(c.third);
        test::MessageCatcher messages(QMessageBox::Ok);
        Click(Page(1), "btnNext");
        EXPECT_EQ(messages.Texts, std::vector<std::string>{c.message});
        EXPECT_TRUE(Page(1)->isVisible()) << "the page stays";
    }
    fields->item(2, 2)->setText("contact");
    EXPECT_TRUE(On<QLabel>(1, "lblMapNote")->text().isEmpty());
    Click(Page(1), "btnBack");
    Choose(On<QComboBox>(0, "cbbSourceTable"), "warehouses");
    Click(Page(0), "btnNext");
    EXPECT_EQ(Cell(fields, 1, 2), "name") << "the new source's own columns";
    EXPECT_EQ(On<QLabel>(1, "lblMapNote")->text(),
              "The source changed: the columns map was made anew from its columns.");
}

}  // namespace
}  // namespace stilbrook
