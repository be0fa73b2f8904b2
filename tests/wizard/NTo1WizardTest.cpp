/*
 * Walks the wizard that copies several similar tables into one collection, from choosing tables to
 * running and reopening a saved session. Tests act on fake controls as a user would, move on with
 * Next, and then read the controls, the session or the documents in the target. The fixture has
 * the wizard created and shown before each test begins, and the pages share that wizard's session.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "session/ConvertSession.h"
#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/SessionManager.h"
#include "support/FakePrompts.h"
#include "support/FakeWizardPage.h"
#include "support/SessionFixture.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "wizard/NTo1Wizard.h"

namespace stilbrook {
namespace {

using test::FakeButton;
using test::FakeCheck;
using test::FakeCombo;
using test::FakeGrid;
using test::FakeLabel;
using test::FakeWizardPage;

/// Similar tables into one collection over fake pages and in-memory servers.
class NTo1WizardTest : public test::SessionFixture {
protected:
    NTo1WizardTest() {
        // Has to come before the wizard creates its pages, because Page casts each one to
        // FakeWizardPage and throws if it is of another type.
        test::RegisterFakePages();
        database_.AddTable("sales", "regions_2024", {"code", "label"});
        // Marked as a view, so it stays out of the table list until chkShowViews is clicked.
        database_.AddTable("sales", "region_view", {"code"}).IsView = true;
        wizard_ = std::make_unique<TNTo1Wizard>(TConvertTypeOptions("TableSetToMongoCollection"), manager_);
        wizard_->Create();
        wizard_->Show();
    }
    FakeWizardPage& Page(std::size_t index) { return dynamic_cast<FakeWizardPage&>(wizard_->Pages()[index]); }
    FakeGrid& Tables() { return Page(0).Form.Get<FakeGrid>("grdTableList"); }
    void ChooseSales() { Page(0).Form.Get<FakeCombo>("cbbSourceSchema").UserSelect("sales"); }

    test::FakePrompts prompts_;
    TSessionManager manager_{prompts_};
    // Declared last and so destroyed first, while the manager it was given still exists.
    std::unique_ptr<TNTo1Wizard> wizard_;
};

TEST_F(NTo1WizardTest, TheSchemaListsItsTablesAllIncludedAndANewSchemaStartsAgain) {
    EXPECT_EQ(Page(0).Caption, "Open Source");
    EXPECT_EQ(Page(1).StepItems, (std::vector<std::string>{"Open Source", "Target", "Summary", "Convert"}));
    EXPECT_EQ(Page(0).Form.FindControl("btnBack"), nullptr) << "the first page has no Back";
    EXPECT_EQ(Tables().Column(1), (std::vector<std::string>{"customers", "orders", "Order Details"}));
    EXPECT_EQ(Tables().Column(0), (std::vector<std::string>{"1", "1", "1"}));
    // Column 0 holds the ticks and column 1 the names, so this unticks orders. The schema change
    // below has to forget it.
    Tables().SetChecked(0, 1, false);
    ChooseSales();
    EXPECT_EQ(Tables().Column(1), (std::vector<std::string>{"regions", "regions_2024"}));
    EXPECT_EQ(Tables().Column(0), (std::vector<std::string>{"1", "1"})) << "the old ticks are gone";
    Page(0).Form.Get<FakeCheck>("chkShowViews").UserClick();
    EXPECT_EQ(Tables().Column(1), (std::vector<std::string>{"regions", "regions_2024", "region_view"}));
}

TEST_F(NTo1WizardTest, NextNeedsATableAndProposesTheFirstChosenOne) {
    Page(0).Form.Get<FakeButton>("btnSelectNone").Click();
    Page(0).Next();
    EXPECT_EQ(Page(0).Form.Messages, (std::vector<std::string>{"Please select items."}));
    EXPECT_TRUE(Page(0).Shown);

    Page(0).Form.Get<FakeButton>("btnSelectAll").Click();
    // Unticks customers, which leaves orders as the first chosen table and so as the proposed
    // collection name.
    Tables().SetChecked(0, 0, false);
    Page(0).Next();
    ASSERT_TRUE(Page(1).Shown);
    EXPECT_FALSE(Page(0).Shown);
    EXPECT_EQ(Page(1).Form.Get<FakeCombo>("cbbDestCollection").Text(), "orders");
    EXPECT_EQ(Page(1).Form.Get<FakeGrid>("grdFields").Column(1), (std::vector<std::string>{"id", "customer", "total"}));
    EXPECT_TRUE(wizard_->Session().DestSet().DestOptions().InNTo1Run);
}

TEST_F(NTo1WizardTest, TheChosenTablesRunIntoOneCollection) {
    ChooseSales();
    Page(0).Next();
    Page(1).Form.Get<FakeCombo>("cbbDestCollection").UserSelect("all_regions");
    Page(1).Next();
    // On failure this prints the first message of the target page, which tells why Next did not go
    // on.
    ASSERT_TRUE(Page(2).Shown) << (Page(1).Form.Messages.empty() ? "" : Page(1).Form.Messages[0]);
    Page(2).Next();
    // Both sales tables were left ticked, and each gives three rows: 2 * 3 = 6. The view was not
    // listed, so it adds nothing.
    EXPECT_EQ(target_.Documents["all_regions"].size(), 6u) << "three rows of each table";
    EXPECT_FALSE(Page(3).Form.Get<FakeLabel>("lblBatchNotify").Value.empty()) << "the items' bar is used";
}

TEST_F(NTo1WizardTest, ASavedSessionReopensWithItsTablesAndCollection) {
    ChooseSales();
    // Unticks regions, so a reopened wizard has to bring back one ticked and one unticked table.
    Tables().SetChecked(0, 0, false);
    Page(0).Next();
    Page(1).Form.Get<FakeCombo>("cbbDestCollection").UserSelect("regions_all");
    // Row 1 is the column label; the cell in column 2 is the field name it gets in the collection.
    Page(1).Form.Get<FakeGrid>("grdFields").UserSetCell(2, 1, "title");
    // Moves what the pages hold into the session. Without this step the file would miss the edits
    // made on the controls.
    wizard_->Configuration().SaveAll();
    wizard_->Session().SaveToFile(File("regions.uls"));

    wizard_ = std::make_unique<TNTo1Wizard>(TConvertTypeOptions("TableSetToMongoCollection"), manager_);
    wizard_->Create();
    // Show is not called on the new wizard; loading by itself leads to the summary page.
    wizard_->LoadSession(File("regions.uls"));
    EXPECT_TRUE(Page(2).Shown);
    EXPECT_EQ(Page(0).Form.Get<FakeCombo>("cbbSourceSchema").Text(), "sales");
    EXPECT_EQ(Tables().Column(1), (std::vector<std::string>{"regions", "regions_2024"}));
    EXPECT_EQ(Tables().Column(0), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Page(1).Form.Get<FakeCombo>("cbbDestCollection").Text(), "regions_all");
    EXPECT_EQ(Page(1).Form.Get<FakeGrid>("grdFields").Column(2), (std::vector<std::string>{"code", "title"}));
    // Writes the loaded pages back into the session, so a value that a page lost or altered while
    // loading would count as a change.
    wizard_->Configuration().SaveAll();
    EXPECT_FALSE(TTaskSession::IsChanged(wizard_->Session())) << "the pages hold what the file holds";
}

}  // namespace
}  // namespace stilbrook
