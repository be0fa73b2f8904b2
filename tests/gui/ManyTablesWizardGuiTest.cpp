#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "gui/GuiFixture.h"
#include "gui/MessageCatcher.h"
#include "wizard/NTo1Wizard.h"
#include "wizard/forms/WizardDlg.h"

namespace stilbrook {
namespace {

/// The wizards of many tables on real pages against both test servers.
class ManyTablesWizardGuiTest : public test::GuiFixture {
protected:
    template <class TWizard>
    TWizard& NewWizard(const std::string& convertType) {
        auto wizard = std::make_unique<TWizard>(TConvertTypeOptions(convertType), manager_);
        TWizard& made = *wizard;
        wizard->Create();
        wizard->Show();
        wizard_ = std::move(wizard);
        return made;
    }
    TWizardDlg* Page(std::size_t index) const { return dynamic_cast<TWizardDlg*>(&wizard_->Pages()[index]); }
    template <class T>
    T* On(std::size_t page, const char* name) const {
        T* found = Page(page)->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    std::string Output(std::size_t page) const {
        return On<QPlainTextEdit>(page, "memOutput")->toPlainText().toStdString();
    }

    std::unique_ptr<TConvertWizard> wizard_;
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
        test::MessageCatcher messages;
        Click(Page(0), "btnNext");
        EXPECT_EQ(messages.Texts, (std::vector<std::string>{"Please select items."}));
    }
    for (int row = 1; row < 4; ++row) tables->item(row, 0)->setCheckState(Qt::Checked);
    Click(Page(0), "btnNext");
    ASSERT_TRUE(Page(1)->isVisible());
    EXPECT_EQ(On<QComboBox>(1, "cbbDestCollection")->currentText(), "sales_2023_q1") << "the first chosen table";
    EXPECT_EQ(On<QTableWidget>(1, "grdFields")->rowCount(), 7);
    On<QComboBox>(1, "cbbDestCollection")->setEditText("sales_2023");
    emit On<QComboBox>(1, "cbbDestCollection")->lineEdit()->textEdited("sales_2023");
    Click(Page(1), "btnNext");
    Click(Page(2), "btnNext");
    EXPECT_EQ(servers_->Count(kMongoDatabase, "sales_2023"), 1200) << Output(3);
    EXPECT_FALSE(On<QLabel>(3, "lblBatchNotify")->text().isEmpty()) << "the tables' own bar reports";
}

}  // namespace
}  // namespace stilbrook
