/*
 * Walks two wizards that take many tables through their pages by pressing the real widgets, then
 * counts the documents that reached MongoDB. Each test opens a wizard, picks the sales schema on
 * page 0, adjusts the ticks, and moves on with btnNext, so every step relies on the page before
 * it. Dialogs that open on the way are met by a MessageCatcher set up before the click that causes
 * them. The second test runs a wizard twice, because the second pass needs the collections made by
 * the first.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "gui/GuiFixture.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "gui/MessageCatcher.h"
#include "wizard/NTo1Wizard.h"
#include "wizard/NToNWizard.h"
#include "ui/wizard/WizardDlg.h"

namespace stilbrook {
namespace {

/// The wizards of many tables on real pages against both test servers.
class ManyTablesWizardGuiTest : public test::GuiFixture {
protected:
    // Hides the base template of the same name so that tests give just the wizard type and convert
    // type; manager_ is filled in here.
    template <class TWizard>
    TWizard& NewWizard(const std::string& convertType) {
        return GuiFixture::NewWizard<TWizard>(convertType, manager_);
    }
};

TEST_F(ManyTablesWizardGuiTest, SimilarTablesRunIntoOneCollection) {
    NewWizard<TNTo1Wizard>("TableSetToMongoCollection");
    EXPECT_EQ(Page(0)->findChild<QPushButton*>(QStringLiteral("btnBack")), nullptr) << "no Back on the first page";
    Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
    auto* tables = On<QTableWidget>(0, "grdTableList");
    ASSERT_EQ(tables->rowCount(), 4);
    EXPECT_EQ(tables->item(0, 1)->text(), "regions");
    EXPECT_EQ(tables->item(3, 0)->checkState(), Qt::Checked);
    QTest::mouseClick(On<QPushButton>(0, "btnSelectNone"), Qt::LeftButton);
    {
        // With nothing ticked, btnNext must stop at this one message. The catcher lives only in
        // this block, so it plays no part in the clicks that follow.
        test::MessageCatcher messages;
        Click(Page(0), "btnNext");
        EXPECT_EQ(messages.Texts, (std::vector<std::string>{"Please select items."}));
    }
    // Row 0, regions, stays unticked; rows 1 to 3 are the sales tables, so row 1 supplies the
    // collection name proposed on the next page.
    for (int row = 1; row < 4; ++row) tables->item(row, 0)->setCheckState(Qt::Checked);
    Click(Page(0), "btnNext");
    ASSERT_TRUE(Page(1)->isVisible());
    EXPECT_EQ(On<QComboBox>(1, "cbbDestCollection")->currentText(), "sales_2023_q1") << "the first chosen table";
    EXPECT_EQ(On<QTableWidget>(1, "grdFields")->rowCount(), 7);
    // Qt emits textEdited only for typing by a user, not for setEditText, so the signal is sent by
    // hand to make the page take the new name.
    On<QComboBox>(1, "cbbDestCollection")->setEditText("sales_2023");
    emit On<QComboBox>(1, "cbbDestCollection")->lineEdit()->textEdited("sales_2023");
    Click(Page(1), "btnNext");
    Click(Page(2), "btnNext");
    EXPECT_EQ(servers_->Count(kMongoDatabase, "sales_2023"), 1200) << Output(3);
    EXPECT_FALSE(On<QLabel>(3, "lblBatchNotify")->text().isEmpty()) << "the tables' own bar reports";
}

TEST_F(ManyTablesWizardGuiTest, TablesRunIntoTheirOwnCollectionsWithTheirFieldMaps) {
    {
        // A collection the collections page lists, whatever ran before.
        TMongoClient client({"127.0.0.1", servers_->Mongo().Port(), kMongoDatabase, "", ""});
        client.RunCommand(TBsonDocument::FromJson(R"({"create": "archive"})"));
    }
    NewWizard<TNToNWizard>("TableSetToMongoCollectionSet");
    Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
    auto* tables = On<QTableWidget>(0, "grdTableList");
    ASSERT_EQ(tables->rowCount(), 4);
    // The tables start ticked, so the loop unticks the unwanted ones and leaves regions as item 0
    // and sales_2023_q2 as item 1.
    for (int row = 0; row < tables->rowCount(); ++row) {
        const QString name = tables->item(row, 1)->text();
        if (name != "regions" && name != "sales_2023_q2") tables->item(row, 0)->setCheckState(Qt::Unchecked);
    }
    Click(Page(0), "btnNext");
    ASSERT_TRUE(Page(1)->isVisible());
    auto* collections = On<QTableWidget>(1, "grdCollectionList");
    bool listed = false;
    // In this grid the name is in column 0, whereas the table list has it in column 1.
    for (int row = 0; row < collections->rowCount(); ++row) listed |= collections->item(row, 0)->text() == "archive";
    EXPECT_TRUE(listed) << "the target's collections are listed";
    Click(Page(1), "btnNext");
    ASSERT_TRUE(Page(2)->isVisible());
    auto* items = On<QTableWidget>(2, "grdTables");
    ASSERT_EQ(items->rowCount(), 2);
    EXPECT_EQ(items->item(0, 1)->text(), "regions");
    EXPECT_EQ(items->item(0, 2)->text(), "To Be Created");
    {
        // A new collection's fields are mapped like any other's.
        std::vector<std::string> sources;
        // The callback runs while the dialog is open and must close it. It fills sources by
        // reference, so that vector is declared first. A failed ASSERT_NE here leaves the lambda
        // only, not the test.
        test::MessageCatcher dialogs(QMessageBox::Ok, [&](QDialog* dialog) {
            auto* fields = dialog->findChild<QTableWidget*>(QStringLiteral("grdFields"));
            ASSERT_NE(fields, nullptr);
            for (int row = 0; row < fields->rowCount(); ++row) sources.push_back(fields->item(row, 2)->text().toStdString());
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        emit items->cellClicked(0, 3);
        EXPECT_EQ(dialogs.Dialogs, 1);
        EXPECT_EQ(sources, (std::vector<std::string>{"code", "name", "manager"})) << "each column under its own name";
    }
    Click(Page(2), "btnNext");
    PassEmbedPage();
    Click(Page(SummaryPage()), "btnNext");
    const std::string output = Output(ConvertPage());
    EXPECT_EQ(servers_->Count(kMongoDatabase, "regions"), 4) << output;
    EXPECT_EQ(servers_->Count(kMongoDatabase, "sales_2023_q2"), 400) << output;
    // The same grid cell read "To Be Created" before the run.
    EXPECT_EQ(items->item(0, 2)->text(), "regions") << "the grid shows the new collections' names";
    EXPECT_EQ(On<QPushButton>(ConvertPage(), "btnView")->text(), "View Last");

    // The next wizard finds the collections the run made.
    NewWizard<TNToNWizard>("TableSetToMongoCollectionSet");
    Choose(On<QComboBox>(0, "cbbSourceSchema"), "sales");
    Click(Page(0), "btnNext");
    Click(Page(1), "btnNext");
    // The old pointer belonged to the first wizard's page, so the grid is looked up again. All
    // four tables stay ticked now: rows 0 and 2 meet collections from the run above, row 1 does
    // not.
    items = On<QTableWidget>(2, "grdTables");
    ASSERT_EQ(items->rowCount(), 4);
    EXPECT_EQ(items->item(0, 2)->text(), "regions") << "an existing collection of the table's name";
    EXPECT_EQ(items->item(2, 2)->text(), "sales_2023_q2");
    EXPECT_EQ(items->item(1, 2)->text(), "To Be Created");
    std::vector<std::string> headers;
    // Only visible columns are collected, so a hidden one would not disturb the expected three.
    // This dialog is accepted with btnOK after an edit, where the earlier one was cancelled.
    test::MessageCatcher answers(QMessageBox::Ok, [&](QDialog* dialog) {
        auto* fields = dialog->findChild<QTableWidget*>(QStringLiteral("grdFields"));
        for (int column = 0; column < fields->columnCount(); ++column) {
            if (!fields->isColumnHidden(column)) headers.push_back(fields->horizontalHeaderItem(column)->text().toStdString());
        }
        fields->item(1, 2)->setText("name");
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    emit items->cellClicked(0, 3);
    EXPECT_EQ(answers.Dialogs, 1);
    EXPECT_EQ(headers, (std::vector<std::string>{"Include", "Source Field", "Destination Field"}));
}

}  // namespace
}  // namespace stilbrook
