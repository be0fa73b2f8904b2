/*
 * Walks a wizard for a set of tables from the source page to the run, over fake pages and
 * in-memory databases, and checks grids, session, saved files and loaded documents on the way. The
 * fixture opens a wizard before each test; ToItemMap and then MapNextToSummary carry it forward,
 * and tests act on the controls in between as a user would. Choices end up in the session, and
 * Configuration().SaveAll() has to bring the pages' values there before SaveToFile writes them.
 * Grid rows and columns count from zero, while messages to the user count from one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertSession.h"
#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/MongoCollectionItemMapDestColumnOptions.h"
#include "session/NToNItemMapOptions.h"
#include "session/SessionManager.h"
#include "support/FakePrompts.h"
#include "support/FakeWizardPage.h"
#include "support/SessionFixture.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "wizard/NToNWizard.h"

namespace stilbrook {
namespace {

using test::FakeButton;
using test::FakeGrid;
using test::FakeMapFieldsDialog;
using test::FakeSpin;
using test::FakeText;
using test::FakeWizardPage;

/// Tables into as many collections over fake pages and in-memory servers.
class NToNWizardTest : public test::SessionFixture {
protected:
    // The fake pages have to be registered before Create builds the wizard's pages, and "archive"
    // has to be in the target before the wizard lists its collections. Its fields, _id and x,
    // match no column of the source tables, so a map into it shows what is proposed for new
    // fields.
    NToNWizardTest() {
        test::RegisterFakePages();
        target_.Collections["archive"] = {"_id", "x"};
        wizard_ = std::make_unique<TNToNWizard>(TConvertTypeOptions("TableSetToMongoCollectionSet"), manager_);
        wizard_->Create();
        wizard_->Show();
    }
    // Looks the page up in the current wizard_ on each call. A reference kept from an earlier call
    // dies with its wizard when a test puts a new one in wizard_.
    FakeWizardPage& Page(const std::string& pageClass) { return test::PageOf(wizard_->Pages(), pageClass); }
    FakeWizardPage& Source() { return Page("TSelectSourceDBSchemaDlg"); }
    FakeWizardPage& Dest() { return Page("TDestMongoCollectionListDlg"); }
    FakeWizardPage& Map() { return Page("TItemMapDlg"); }
    FakeWizardPage& Embed() { return Page("TEmbedDlg"); }
    FakeWizardPage& Summary() { return Page("TSimpleSummaryDlg"); }
    FakeWizardPage& Convert() { return Page("TOutputAllDlg"); }
    FakeGrid& Items() { return Map().Form.Get<FakeGrid>("grdTables"); }
    // The casts are to references, so a session with another kind of item map throws std::bad_cast
    // here instead of giving a null to the test. The maps inside are found by source table name,
    // and a table without one gives a null pointer.
    TMongoCollectionItemMapDestColumnOptions& Maps() {
        auto& map = dynamic_cast<TNToNItemMapOptions&>(wizard_->Session().ItemMap());
        return dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(map.DestColumns());
    }
    /// Every table of dbo chosen, through to the item map page.
    void ToItemMap() {
        Source().Next();
        Dest().Next();
    }
    /// Next on the item map, then on the embedded tables page it leads to,
    /// which embeds nothing and goes on to the summary.
    void MapNextToSummary() {
        // A failed ASSERT returns from this helper only, and the calling test runs on. The
        // streamed texts are evaluated only on failure, so front() is not reached while the
        // message list is empty.
        Map().Next();
        ASSERT_TRUE(Embed().Shown) << (Map().Form.Messages.empty() ? "" : Map().Form.Messages.back());
        EXPECT_FALSE(Summary().Shown);
        Embed().Next();
        EXPECT_FALSE(Embed().Shown);
        EXPECT_TRUE(Embed().Form.Messages.empty()) << Embed().Form.Messages.front();
    }

    // The order of these members matters: manager_ takes prompts_ and the wizard takes manager_,
    // so destruction in reverse order removes the wizard first and the prompts last.
    test::FakePrompts prompts_;
    TSessionManager manager_{prompts_};
    std::unique_ptr<TNToNWizard> wizard_;
};

TEST_F(NToNWizardTest, TheItemMapProposesExistingCollectionsByNameAndNewOnesOtherwise) {
    EXPECT_EQ(Map().StepItems, (std::vector<std::string>{"Open Source", "Target", "Map", "Embed", "Summary", "Convert"}));
    EXPECT_EQ(Dest().Form.Get<FakeGrid>("grdCollectionList").Column(0),
              (std::vector<std::string>{"archive", "customers"}));
    EXPECT_EQ(Dest().Form.Get<test::FakeRadioGroup>("rgConvertType").Index, 0) << "Replace first";
    EXPECT_EQ(Convert().Form.Get<FakeButton>("btnView").Text, "View Last");
    ToItemMap();
    ASSERT_TRUE(Map().Shown);
    // Column 1 holds the source table and column 2 its collection. Only customers has a namesake
    // in the target, so the other two rows get the "To Be Created" entry, which the drop-down also
    // offers beside the real collections.
    EXPECT_EQ(Items().Column(1), (std::vector<std::string>{"customers", "orders", "Order Details"}));
    EXPECT_EQ(Items().Column(2), (std::vector<std::string>{"customers", "To Be Created", "To Be Created"}));
    EXPECT_EQ(Items().ColumnItems(2), (std::vector<std::string>{"archive", "customers", "To Be Created"}));
    EXPECT_FALSE(Items().ColumnShown[0]) << "the tables were chosen on the first page";
    ASSERT_NE(Maps().FindFieldsMap("customers"), nullptr) << "an existing collection is mapped at once";
    // A field map is one string with rows parted by "|" and parts by ";". Each row starts with the
    // tick, the source column and the destination field, so "1;name;name;;0" loads name into a
    // field of the same name.
    EXPECT_EQ(*Maps().FindFieldsMap("customers"), "1;id;id;;0|1;name;name;;0|1;city;city;;0");
    EXPECT_EQ(Maps().FindFieldsMap("orders"), nullptr);
}

TEST_F(NToNWizardTest, ANewCollectionIsMappedLikeAnyOtherAndRunsWithItsMap) {
    // The arguments are column, then row: this clears the tick of row 2, Order Details, and leaves
    // two tables to map.
    Source().Form.Get<FakeGrid>("grdTableList").SetChecked(0, 2, false);
    ToItemMap();
    ASSERT_EQ(Items().Column(2), (std::vector<std::string>{"customers", "To Be Created"}));
    Items().UserClickedCell(3, 1);
    FakeMapFieldsDialog* dialog = FakeMapFieldsDialog::Last();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Map().Form.Messages.empty()) << Map().Form.Messages.front();
    // OnShow runs while the dialog is up and stands for the user's edits. Of the rows id, customer
    // and total, it renames row 2 to amount and clears the tick of row 1, so the next click has to
    // store "0;customer;customer" and "1;total;amount".
    dialog->OnShow = [](FakeGrid& grid) {
        grid.SetCell(2, 2, "amount");
        grid.SetChecked(0, 1, false);
    };
    Items().UserClickedCell(3, 1);
    EXPECT_EQ(*Maps().FindFieldsMap("orders"), "1;id;id;;0|0;customer;customer;;0|1;total;amount;;0");
    MapNextToSummary();
    Summary().Next();
    ASSERT_EQ(target_.Documents["orders"].size(), 3u);
    // Two values remain of the three columns, because customer was unticked.
    EXPECT_EQ(target_.Documents["orders"][0].size(), 2u);
    EXPECT_EQ(wizard_->Session().DestSet().DestOptions().FieldNames, (std::vector<std::string>{"id", "amount"}))
        << "the map reached the new collection";

    // Without a collection there is nothing to map into, so the click has to answer with a
    // message, even after a run.
    Items().SetCell(2, 1, "");
    Items().UserClickedCell(3, 1);
    EXPECT_EQ(Map().Form.Messages.back(), "You need choice a destination item before config fields.");
}

TEST_F(NToNWizardTest, MapFieldsOffersTheCollectionsFieldsAndTakesTypedNamesAsTyped) {
    ToItemMap();
    Items().UserSetCell(2, 1, "archive");
    Items().UserClickedCell(3, 1);
    FakeMapFieldsDialog* dialog = FakeMapFieldsDialog::Last();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Shown, 1);
    FakeGrid& fields = dialog->Form.Get<FakeGrid>("grdFields");
    EXPECT_EQ(fields.Headers[1], "Source Field");
    // The drop-down lists the fields archive already has, except _id. The proposed names below it
    // still come from the source columns, although none of them is in that list.
    EXPECT_EQ(fields.ColumnItems(2), (std::vector<std::string>{"x"}));
    EXPECT_EQ(fields.Column(2), (std::vector<std::string>{"id", "customer", "total"})) << "new fields keep the column names";

    // Gives customer in row 1 the name that row 2 already has. Both rows are ticked, so one value
    // would overwrite the other in a document, and Next has to refuse.
    dialog->OnShow = [](FakeGrid& grid) { grid.SetCell(2, 1, "total"); };
    Items().UserClickedCell(3, 1);
    Map().Next();
    EXPECT_EQ(Map().Form.Messages.back(),
              "please config collection #2 orders: field #3 (\"total\") is stored as the same field as field #2 "
              "(\"total\"): one of the two columns would be lost, please change it.");

    dialog->OnShow = [](FakeGrid& grid) {
        grid.SetChecked(0, 1, false);
        grid.SetChecked(0, 2, false);
        grid.SetCell(2, 0, "x");
    };
    Items().UserClickedCell(3, 1);
    // Rows 1 and 2 both still say total, since the dialog reopened with the earlier edit. They are
    // unticked, and the duplicate check has to pass over rows that are not loaded.
    EXPECT_EQ(*Maps().FindFieldsMap("orders"), "1;id;x;;0|0;customer;total;;0|0;total;total;;0");
    // Messages pile up on the form, so the earlier refusal is cleared before the check that this
    // Next adds none.
    Map().Form.Messages.clear();
    Map().Next();
    EXPECT_TRUE(Map().Form.Messages.empty()) << Map().Form.Messages.front();
    EXPECT_TRUE(Embed().Shown);
}

TEST_F(NToNWizardTest, ADestinationMongoDBWouldRefuseKeepsTheUserOnThePage) {
    ToItemMap();
    // Row 1 of the grid is row #2 in the message. The name is typed freely and is not in the
    // drop-down, so the refusal comes from the "$" and not from the collection being new, as
    // "sales_2024" then shows.
    Items().UserSetCell(2, 1, "sales$2024");
    Map().Next();
    ASSERT_FALSE(Map().Form.Messages.empty());
    EXPECT_EQ(Map().Form.Messages.back(),
              "MongoDB cannot take the collection name \"sales$2024\" of row #2: it holds \"$\".");
    EXPECT_FALSE(Embed().Shown);
    Items().UserSetCell(2, 1, "sales_2024");
    Map().Form.Messages.clear();
    Map().Next();
    EXPECT_TRUE(Map().Form.Messages.empty()) << Map().Form.Messages.front();
    EXPECT_TRUE(Embed().Shown);
}

TEST_F(NToNWizardTest, AnotherLoadTypeKeepsTheDestinationsAndFieldMapsChosen) {
    ToItemMap();
    Items().UserSetCell(2, 1, "archive");
    // The edit is put in place before the click that shows the dialog, and taken out afterwards so
    // that a later showing would leave the map alone.
    FakeMapFieldsDialog::Last()->OnShow = [](FakeGrid& grid) { grid.SetCell(2, 0, "x"); };
    Items().UserClickedCell(3, 1);
    FakeMapFieldsDialog::Last()->OnShow = nullptr;
    // A copy, because FindFieldsMap points into the session and the change of load type could
    // replace what it points to.
    const std::string map = *Maps().FindFieldsMap("orders");
    auto& loadType = Dest().Form.Get<test::FakeRadioGroup>("rgConvertType");
    loadType.Index = 1;
    // Setting Index alone only changes the control's value; UserChanged then reports the change as
    // a user's click would.
    loadType.UserChanged();
    EXPECT_EQ(Items().Column(2), (std::vector<std::string>{"customers", "archive", "To Be Created"}));
    EXPECT_EQ(*Maps().FindFieldsMap("orders"), map);
}

TEST_F(NToNWizardTest, TheRunFillsEachCollectionAndTheGridShowsTheNewNames) {
    Source().Form.Get<FakeGrid>("grdTableList").SetChecked(0, 1, false);
    ToItemMap();
    MapNextToSummary();
    Summary().Next();
    EXPECT_EQ(target_.Documents["customers"].size(), 3u);
    EXPECT_EQ(target_.Documents["Order Details"].size(), 3u);
    // After the run the grid names the collection made for Order Details, where "To Be Created"
    // stood before.
    EXPECT_EQ(Items().Column(2), (std::vector<std::string>{"customers", "Order Details"}));
}

TEST_F(NToNWizardTest, ASavedSessionReopensWithItsTablesCollectionsAndFieldMaps) {
    Source().Form.Get<FakeGrid>("grdTableList").SetChecked(0, 2, false);
    ToItemMap();
    Items().UserSetCell(2, 1, "archive");
    FakeMapFieldsDialog::Last()->OnShow = [](FakeGrid& grid) { grid.SetCell(2, 0, "x"); };
    Items().UserClickedCell(3, 1);
    FakeMapFieldsDialog::Last()->OnShow = nullptr;
    // No UserChanged here: SaveAll has to read the choice from the control itself, and the
    // reopened page below has to show it.
    Dest().Form.Get<test::FakeRadioGroup>("rgConvertType").Index = 1;
    wizard_->Configuration().SaveAll();
    wizard_->Session().SaveToFile(File("tables.ula"));

    // The new wizard is built before the assignment destroys the old one, so both share manager_
    // for a moment. Show is not called, as LoadSession brings up the summary itself.
    wizard_ = std::make_unique<TNToNWizard>(TConvertTypeOptions("TableSetToMongoCollectionSet"), manager_);
    wizard_->Create();
    wizard_->LoadSession(File("tables.ula"));
    EXPECT_TRUE(Summary().Shown) << "the summary first";
    EXPECT_EQ(Source().Form.Get<FakeGrid>("grdTableList").Column(0), (std::vector<std::string>{"1", "1", "0"}));
    EXPECT_EQ(Dest().Form.Get<test::FakeRadioGroup>("rgConvertType").Index, 1) << "Append";
    EXPECT_EQ(Items().Column(1), (std::vector<std::string>{"customers", "orders"}));
    EXPECT_EQ(Items().Column(2), (std::vector<std::string>{"customers", "archive"}));
    ASSERT_NE(Maps().FindFieldsMap("orders"), nullptr);
    // The first nine characters are the whole first row, enough to show that id still goes to x.
    EXPECT_EQ(Maps().FindFieldsMap("orders")->substr(0, 9), "1;id;x;;0");
    EXPECT_FALSE(TTaskSession::IsChanged(wizard_->Session()));
    // Writes the reopened pages back into the session. A page that had lost or altered a value
    // from the file would make the session count as changed.
    wizard_->Configuration().SaveAll();
    EXPECT_FALSE(TTaskSession::IsChanged(wizard_->Session())) << "the pages hold what the file holds";
}

TEST_F(NToNWizardTest, TablesAtOnceGoesIntoTheSessionAndItsSummaryAndReopensAsSaved) {
    struct Case {
        // saved is the text expected under Workers in the file; no value means the key must be
        // absent, which is the case for a count of 1.
        int workers;
        std::optional<std::string> saved;
    };
    const Case cases[] = {{3, "3"}, {TConvertMiscOptions::kMaxWorkers, "64"}, {1, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workers);
        wizard_ = std::make_unique<TNToNWizard>(TConvertTypeOptions("TableSetToMongoCollectionSet"), manager_);
        wizard_->Create();
        wizard_->Show();
        ToItemMap();
        MapNextToSummary();
        ASSERT_TRUE(Summary().Shown);
        FakeSpin& spin = Summary().Form.Get<FakeSpin>("edtWorkers");
        EXPECT_TRUE(spin.Visible);
        EXPECT_EQ(spin.Value(), 1);
        spin.UserSet(c.workers);
        // The count reaches the session as soon as the user sets it, before any SaveAll.
        EXPECT_EQ(wizard_->Session().Misc().Workers, c.workers);
        const std::string lines = "\r\nScheduled and command-line runs load up to " + std::to_string(c.workers) +
                                  " tables at once, each with connections of its own.\r\n"
                                  "This window loads them one after another.";
        const std::string& summary = Summary().Form.Get<FakeText>("memSummary").Value;
        // Both sides are booleans: with 3 or 64 workers the summary has to end with these lines,
        // and with 1 it must not. The search for "at once" also rules the hint out anywhere else
        // in the text.
        EXPECT_EQ(summary.ends_with(lines), c.workers > 1) << summary;
        EXPECT_EQ(summary.find("at once") != std::string::npos, c.workers > 1) << summary;

        const std::string file = File("workers.ula");
        wizard_->Configuration().SaveAll();
        wizard_->Session().SaveToFile(file);
        // "(none)" is the default ReadString returns for a missing key, so it tells an absent
        // count from a stored one. Reopening such a file has to give 1 again.
        EXPECT_EQ(TIniFile(file).ReadString("Convert", "Workers", "(none)"), c.saved.value_or("(none)"));
        wizard_ = std::make_unique<TNToNWizard>(TConvertTypeOptions("TableSetToMongoCollectionSet"), manager_);
        wizard_->Create();
        wizard_->LoadSession(file);
        EXPECT_EQ(Summary().Form.Get<FakeSpin>("edtWorkers").Value(), c.workers);
        wizard_->Configuration().SaveAll();
        EXPECT_FALSE(TTaskSession::IsChanged(wizard_->Session())) << "the page holds what the file holds";
    }
}

}  // namespace
}  // namespace stilbrook
