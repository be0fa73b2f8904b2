/*
 * Takes the wizard for one table or one query through its pages, over fake controls and an
 * in-memory source and target, and checks what each page proposes, refuses, stores and runs. Tests
 * first set up the database, then call NewWizard, and move on with ChooseCustomers and
 * NextToSummary, editing controls between the steps. What the pages hold reaches the session
 * through Next or Configuration().SaveAll(), and from there a run or a file. Tests on reopening
 * save with one wizard and load with a second one, so nothing can survive in the controls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/ConvertSession.h"
#include "session/DestSetOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/SessionManager.h"
#include "session/SourceSetOptions.h"
#include "session/TableSourceOptions.h"
#include "support/FakePrompts.h"
#include "support/FakeWizardPage.h"
#include "support/SessionFixture.h"
#include "wizard/1To1Wizard.h"
#include "wizard/TableSourceUIPackage.h"
#include "wizard/ConvertSessionViewConfiguration.h"

namespace stilbrook {
namespace {

using test::FakeButton;
using test::FakeCheck;
using test::FakeCombo;
using test::FakeGrid;
using test::FakeSpin;
using test::FakeText;
using test::FakeWizardPage;

/// The one-to-one wizard over fake pages and in-memory servers: every rule
/// of moving through the pages, without a widget.
class OneToOneWizardTest : public test::SessionFixture {
protected:
    // Adds a table without rows and a view to the fixture's data. No wizard is opened here, so
    // that a test can still add tables or queries before its pages read the database.
    OneToOneWizardTest() {
        test::RegisterFakePages();
        database_.AddTable("dbo", "empty", {"a"}, 0);
        database_.AddTable("dbo", "customer_view", {"id"}).IsView = true;
    }

    // Replaces the wizard of an earlier call, and with it the pages and controls that references
    // in the test may point to. Fetch them again after each call.
    T1To1Wizard& NewWizard(const std::string& convertType) {
        wizard_ = std::make_unique<T1To1Wizard>(TConvertTypeOptions(convertType), manager_);
        wizard_->Create();
        wizard_->Show();
        return *wizard_;
    }
    // Source and target are pages 0 and 1 for tables and queries alike. The later pages are found
    // by class instead, because a query has no embed page and the positions after it shift.
    FakeWizardPage& Page(std::size_t index) { return dynamic_cast<FakeWizardPage&>(wizard_->Pages()[index]); }
    FakeWizardPage& Source() { return Page(0); }
    FakeWizardPage& Dest() { return Page(1); }
    FakeWizardPage& Embed() { return test::PageOf(wizard_->Pages(), "TEmbedDlg"); }
    FakeWizardPage& Summary() { return test::PageOf(wizard_->Pages(), "TSimpleSummaryDlg"); }
    FakeWizardPage& Convert() { return test::PageOf(wizard_->Pages(), "TOutputDlg"); }
    // The columns are the tick, the source column, the destination field, the date format and the
    // NULLIF text.
    FakeGrid& Fields() { return Dest().Form.Get<FakeGrid>("grdFields"); }

    /// Chooses dbo.customers on the table page and goes on to the target.
    void ChooseCustomers() {
        // Selecting the table again, even the same one, proposes the collection and field map
        // anew. Next alone keeps what was edited.
        Source().Form.Get<FakeCombo>("cbbSourceTable").UserSelect("customers");
        Source().Next();
    }

    /// Next on the target page, then on the embedded tables page it leads
    /// to, which embeds nothing and goes on to the summary.
    void NextToSummary() {
        // A failed ASSERT leaves only this helper, so tests that depend on the summary check it
        // again themselves. The last message of the target page is printed as the likely reason
        // for not moving on.
        Dest().Next();
        ASSERT_TRUE(Embed().Shown) << (Dest().Form.Messages.empty() ? "" : Dest().Form.Messages.back());
        EXPECT_FALSE(Summary().Shown);
        Embed().Next();
        EXPECT_FALSE(Embed().Shown);
        EXPECT_TRUE(Embed().Form.Messages.empty()) << Embed().Form.Messages.front();
    }

    // Declared in order of use: the wizard goes before the manager it was given, and the manager
    // before its prompts.
    test::FakePrompts prompts_;
    TSessionManager manager_{prompts_};
    std::unique_ptr<T1To1Wizard> wizard_;
};

TEST_F(OneToOneWizardTest, TablePageListsSchemasAndTablesAndShowsTheChosenTablesSample) {
    NewWizard("TableToMongoCollection");
    FakeCombo& schemas = Source().Form.Get<FakeCombo>("cbbSourceSchema");
    FakeCombo& tables = Source().Form.Get<FakeCombo>("cbbSourceTable");
    EXPECT_EQ(schemas.List, (std::vector<std::string>{"dbo", "sales"}));
    EXPECT_EQ(schemas.Text(), "dbo");
    // The table without rows is listed, while the view stays out until the box for views is
    // ticked.
    EXPECT_EQ(tables.List, (std::vector<std::string>{"customers", "orders", "Order Details", "empty"}));
    EXPECT_FALSE(Source().Form.Get<FakeButton>("btnBack").Visible) << "the first page has no Back";
    EXPECT_EQ(Source().Caption, "Source");
    EXPECT_EQ(Dest().StepItems, (std::vector<std::string>{"Source", "Target", "Embed", "Summary", "Convert"}));
    // Steps count from zero, so 1 is "Target".
    EXPECT_EQ(Dest().CurrentStep, 1u);

    tables.UserSelect("customers");
    FakeGrid& grid = Source().Form.Get<FakeGrid>("grdData");
    EXPECT_EQ(grid.Headers, (std::vector<std::string>{"id", "name", "city"}));
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells[0], (std::vector<std::string>{"id1", "name1", "city1"}));
    // The longest text in this column is "name1" with 5 characters, longer than its header "name",
    // and at 8 per character the width is 40.
    EXPECT_EQ(grid.Widths[1], 5 * 8) << "as wide as its longest text";

    Source().Form.Get<FakeCheck>("chkShowViews").UserClick();
    EXPECT_EQ(tables.List.back(), "customer_view");
    EXPECT_EQ(tables.Text(), "customers") << "the table shown stays chosen";
    // The new schema has no customers table, so the choice cannot be kept as it was for the views.
    // Choice and sample are both emptied, or the page would show rows of a table it no longer
    // names.
    Source().Form.Get<FakeCombo>("cbbSourceSchema").UserSelect("sales");
    EXPECT_EQ(tables.List, (std::vector<std::string>{"regions"}));
    EXPECT_EQ(tables.Text(), "");
    EXPECT_EQ(grid.RowCount(), 0) << "no table, no sample";
}

TEST_F(OneToOneWizardTest, SampleColumnsAreNoWiderThanTheLimit) {
    // At 8 per character the 300 characters would ask for a width of 2400, and the limit cuts that
    // to 200.
    database_.AddTable("dbo", "notes", {"body"}).Rows = {{std::string(300, 'x')}};
    NewWizard("TableToMongoCollection");
    Source().Form.Get<FakeCombo>("cbbSourceTable").UserSelect("notes");
    EXPECT_EQ(Source().Form.Get<FakeGrid>("grdData").Widths[0], 200);
}

TEST_F(OneToOneWizardTest, NextProposesTheTableAsCollectionAndMapsItsColumns) {
    NewWizard("TableToMongoCollection");
    ChooseCustomers();
    EXPECT_FALSE(Source().Shown);
    EXPECT_TRUE(Dest().Shown);
    EXPECT_EQ(Dest().Form.Get<FakeCombo>("cbbDestCollection").Text(), "customers");
    // One table starts with "Append".
    EXPECT_EQ(Dest().Form.Get<FakeCombo>("cbbLoadType").Text(), "Append");
    EXPECT_EQ(Fields().Column(1), (std::vector<std::string>{"id", "name", "city"}));
    EXPECT_EQ(Fields().Column(2), (std::vector<std::string>{"id", "name", "city"}));
    EXPECT_EQ(Fields().Column(0), (std::vector<std::string>{"1", "1", "1"}));
    // These are the choices of the drop-down, not the cells: the fields of the existing collection
    // without _id.
    EXPECT_EQ(Fields().ColumnItems(2), (std::vector<std::string>{"id", "name", "city"})) << "never _id";
    EXPECT_FALSE(Fields().ColumnShown[3]) << "MongoDB offers no date formats";
    EXPECT_FALSE(Fields().ColumnShown[4]) << "nor NULLIF texts";
}

TEST_F(OneToOneWizardTest, ATableRunsIntoTheCollectionWithTheEditedFieldNames) {
    NewWizard("TableToMongoCollection");
    ChooseCustomers();
    // Row 1 is name, stored as fullName from here on; clearing the tick of row 2 leaves city out
    // of the run.
    Fields().UserSetCell(2, 1, "fullName");
    Fields().UserSetCell(0, 2, "0");
    NextToSummary();
    ASSERT_TRUE(Summary().Shown) << (Dest().Form.Messages.empty() ? "" : Dest().Form.Messages.back());
    const std::string summary = Summary().Form.Get<FakeText>("memSummary").Value;
    EXPECT_NE(summary.find("Collection: customers"), std::string::npos) << summary;

    // Next runs the whole conversion before it returns, so its results can be checked at once.
    Summary().Next();
    EXPECT_TRUE(Convert().Shown);
    EXPECT_FALSE(Convert().Running) << "the run has ended";
    EXPECT_GT(Convert().Pumps, 0) << "the window's events went through during the run";
    EXPECT_EQ(target_.Documents["customers"].size(), 3u);
    auto& dest = dynamic_cast<TMongoCollectionDestOptions&>(wizard_->Session().DestSet().DestOptions());
    EXPECT_EQ(dest.FieldNames, (std::vector<std::string>{"id", "fullName"}));
    // The values stand in the order of FieldNames: id1 under id and name1 under fullName, with
    // nothing for city.
    EXPECT_EQ(target_.Documents["customers"][0], (std::vector<std::string>{"id1", "name1"}));
    const std::string output = Convert().Form.Get<FakeText>("memOutput").Value;
    EXPECT_NE(output.find("3"), std::string::npos) << output;
}

TEST_F(OneToOneWizardTest, WithoutTheSourceLogonNothingRunsAndThePageSaysSo) {
    NewWizard("TableToMongoCollection");
    ChooseCustomers();
    NextToSummary();
    // The connection is dropped only now, because the pages before needed it to list the tables
    // and read the columns. The run has to notice by itself, end without writing and put its text
    // in the output box.
    database_.Connected = false;
    Summary().Next();
    EXPECT_TRUE(Convert().Shown);
    EXPECT_FALSE(Convert().Running) << "the buttons are back as after a run";
    EXPECT_TRUE(target_.Documents["customers"].empty());
    EXPECT_EQ(Convert().Form.Get<FakeText>("memOutput").Value,
              "Not logged on to the source database: nothing was converted.");
}

TEST_F(OneToOneWizardTest, EachPageRefusesNextWithItsMessagesInOrder) {
    NewWizard("TableToMongoCollection");
    Source().Next();
    EXPECT_EQ(Source().Form.Messages, (std::vector<std::string>{"choice or input table name"}));
    EXPECT_TRUE(Source().Shown);

    ChooseCustomers();
    // Each edit spoils one thing on the target page. It is kept as a function and called in the
    // loop, after the table was chosen again, because an edit made earlier would be overwritten by
    // the new proposals.
    struct Case {
        const char* what;
        std::function<void()> edit;
        const char* message;
    } cases[] = {
        {"blank collection", [&] { Dest().Form.Get<FakeCombo>("cbbDestCollection").UserSelect("  "); },
         "Input collection name"},
        {"no field ticked", [&] { Dest().Form.Get<FakeButton>("btnSelectNone").Click(); },
         "please select table fields."},
        {"empty field", [&] { Fields().UserSetCell(2, 1, ""); }, "please config field #2"},
        {"same field twice", [&] { Fields().UserSetCell(2, 2, "id"); },
         "field #3 should not same as field #1 please change it."},
    };
    for (const Case& c : cases) {
        // Restores the proposals that the previous case spoiled. Otherwise the blank collection
        // name of the first case would still be answered in the second, and its own message would
        // not appear.
        ChooseCustomers();
        c.edit();
        // Next is compared with a list of exactly one message, so those of earlier cases have to
        // go first.
        Dest().Form.Messages.clear();
        Dest().Next();
        EXPECT_EQ(Dest().Form.Messages, (std::vector<std::string>{c.message})) << c.what;
        EXPECT_TRUE(Dest().Shown) << c.what;
        EXPECT_FALSE(Summary().Shown) << c.what;
        Dest().Back();
    }
    // The grid's row 2 is field #3 of the message. The selection moved to the later of the two
    // rows, the one the user is asked to change.
    EXPECT_EQ(Fields().CurrentRow(), 2) << "the second of the two same fields is shown";
}

TEST_F(OneToOneWizardTest, BackKeepsTheValuesOfEveryPage) {
    NewWizard("TableToMongoCollection");
    ChooseCustomers();
    Dest().Form.Get<FakeCombo>("cbbDestCollection").UserSelect("people");
    Fields().UserSetCell(2, 0, "key");
    Dest().Back();
    EXPECT_TRUE(Source().Shown);
    EXPECT_FALSE(Dest().Shown);
    EXPECT_EQ(Source().Form.Get<FakeCombo>("cbbSourceTable").Text(), "customers");
    // The table is not selected again, only Next is pressed, so "people" and "key" have to survive
    // where a new choice would bring back the proposals.
    Source().Next();
    EXPECT_EQ(Dest().Form.Get<FakeCombo>("cbbDestCollection").Text(), "people");
    EXPECT_EQ(Fields().Cell(2, 0), "key");
}

TEST_F(OneToOneWizardTest, SummaryRowsChoiceIsStoredAsTheRunTakesIt) {
    NewWizard("TableToMongoCollection");
    ChooseCustomers();
    NextToSummary();
    FakeCombo& rows = Summary().Form.Get<FakeCombo>("cbbConvertRows");
    FakeSpin& count = Summary().Form.Get<FakeSpin>("edtConvertRows");
    EXPECT_EQ(rows.Text(), "All");
    EXPECT_FALSE(count.Visible);
    rows.UserSelect("Part");
    EXPECT_TRUE(count.Visible);
    // A count of 2 is entered while "Part" is chosen and then hidden by "All". The control may
    // keep the 2, but the session has to get 0, while the skip count applies to both choices and
    // stays 1.
    count.SetValue(2);
    Summary().Form.Get<FakeSpin>("edtSkipRows").SetValue(1);
    rows.UserSelect("All");
    EXPECT_FALSE(count.Visible);
    wizard_->Configuration().SaveAll();
    const TConvertRowsSelectOptions& options = wizard_->Session().RowsSelect();
    EXPECT_EQ(options.LoadRowsType, "All");
    EXPECT_EQ(options.LoadRows, 0) << "All loads every row whatever the hidden count says";
    EXPECT_EQ(options.SkipRows, 1) << "the skip count is kept";
}

TEST_F(OneToOneWizardTest, ALogFileThatCannotBeWrittenIsRefusedAndCleared) {
    NewWizard("TableToMongoCollection");
    FakeText& logFile = Summary().Form.Get<FakeText>("edtLogFile");
    EXPECT_TRUE(logFile.ReadOnly) << "a name is chosen with the browse button";
    EXPECT_NE(logFile.Value.find("/.local/share/Stilbrook/"), std::string::npos) << logFile.Value;
    // Compares lengths only, from the last slash to the end, so the test holds on any day: a name
    // such as "/20240131.log" has the same 13 characters as the pattern.
    EXPECT_EQ(logFile.Value.size() - logFile.Value.rfind('/'), std::string("/yyyymmdd.log").size());
    // The folder does not exist, so creating the file fails whatever the rights of the user who
    // runs the test.
    const std::string blocked = File("no-such-folder") + "/run.log";
    logFile.UserType(blocked);
    ASSERT_EQ(Summary().Form.Messages.size(), 1u);
    EXPECT_EQ(Summary().Form.Messages[0], "Can not create log file \"" + blocked +
                                              "\": No such file or directory, please select another file.");
    EXPECT_EQ(logFile.Value, "");
    logFile.UserType(File("run.log"));
    // Still the one message from before: the second name was accepted without a new one. The file
    // exists although nothing has run, because trying a name creates it.
    EXPECT_EQ(Summary().Form.Messages.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(File("run.log")));
}

TEST_F(OneToOneWizardTest, ASavedSessionOpensOnItsSummaryWithEveryPageFilled) {
    NewWizard("TableToMongoCollection");
    ChooseCustomers();
    Fields().UserSetCell(2, 1, "fullName");
    // Changed after the map was edited, to show that the field names do not fall back to the
    // proposals.
    Dest().Form.Get<FakeCombo>("cbbLoadType").UserSelect("Replace");
    EXPECT_EQ(Fields().Cell(2, 1), "fullName") << "a new load type keeps the map";
    NextToSummary();
    // The answer to the file name prompt has to be set before OnSaveSession asks for it.
    prompts_.Typed = File("customers.uld");
    Summary().Next();
    Convert().OnSaveSession();
    ASSERT_TRUE(std::filesystem::exists(File("customers.uld")));
    wizard_->Configuration().SaveAll();
    EXPECT_FALSE(TTaskSession::IsChanged(wizard_->Session())) << "the pages hold what the file holds";

    NewWizard("TableToMongoCollection");
    // Loading goes straight to the summary. The steps back then visit pages the user never went
    // through in this wizard, and they have to show the file's values, down to the three sample
    // rows read again from the source.
    wizard_->LoadSession(File("customers.uld"));
    EXPECT_TRUE(Summary().Shown);
    EXPECT_NE(Summary().Form.Get<FakeText>("memSummary").Value.find("customers"), std::string::npos);
    Summary().Back();
    ASSERT_TRUE(Embed().Shown) << "the summary's Back goes to the embedded tables";
    Embed().Back();
    EXPECT_EQ(Dest().Form.Get<FakeCombo>("cbbDestCollection").Text(), "customers");
    EXPECT_EQ(Dest().Form.Get<FakeCombo>("cbbLoadType").Text(), "Replace");
    EXPECT_EQ(Fields().Column(2), (std::vector<std::string>{"id", "fullName", "city"}));
    Dest().Back();
    EXPECT_EQ(Source().Form.Get<FakeCombo>("cbbSourceTable").Text(), "customers");
    EXPECT_EQ(Source().Form.Get<FakeGrid>("grdData").RowCount(), 3);
    EXPECT_TRUE(Source().Form.Messages.empty());
}

TEST_F(OneToOneWizardTest, ASessionWhoseTableIsGoneDoesNotOpen) {
    NewWizard("TableToMongoCollection");
    ChooseCustomers();
    NextToSummary();
    prompts_.Typed = File("gone.uld");
    Summary().Next();
    Convert().OnSaveSession();
    // customers is the first table of the list. It is removed after the file was saved, so the
    // saving succeeds and only the loading can fail.
    database_.Tables.erase(database_.Tables.begin());

    NewWizard("TableToMongoCollection");
    try {
        wizard_->LoadSession(File("gone.uld"));
        // FAIL records the failure and returns from the test, so the catch below sees only what
        // LoadSession throws. Its text has to name the table with its schema, for the user to know
        // what is missing.
        FAIL() << "loaded a session whose table is gone";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("[dbo].[customers]"), std::string::npos) << error.what();
    }
}

TEST_F(OneToOneWizardTest, ASourceColumnWithASlashIsProposedWithAnUnderscore) {
    database_.AddTable("dbo", "flows", {"in/out", "rate"});
    NewWizard("TableToMongoCollection");
    Source().Form.Get<FakeCombo>("cbbSourceTable").UserSelect("flows");
    Source().Next();
    // Only the proposed field name changes: "in/out" becomes "in_out", and "rate" has nothing to
    // replace.
    EXPECT_EQ(Fields().Column(2), (std::vector<std::string>{"in_out", "rate"}));
}

TEST_F(OneToOneWizardTest, APageWithoutARequiredControlIsNamedInTheError) {
    // The form has the controls listed here but not the table list, so the error has to name
    // exactly that control and the form.
    test::FakeForm form("TOpenTableDlg");
    form.Add<test::FakeLabel>("lblSourceSchema");
    form.Add<test::FakeCombo>("cbbSourceSchema");
    form.Add<test::FakeCheck>("chkShowViews");
    form.Add<test::FakeLabel>("lblSourceTable");
    TTableSourceUIPackage package;
    try {
        package.Bind(form);
        FAIL() << "bound a page without its table list";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Can not find 'cbbSourceTable' in 'TOpenTableDlg'");
    }
    // With the last required control added, the same package binds after its failed attempt.
    // ShowData was never added and stays null, so code that uses it has to allow for that.
    form.Add<test::FakeCombo>("cbbSourceTable");
    package.Bind(form);
    EXPECT_EQ(package.TablePackage.ShowData, nullptr) << "an optional control may be missing";
}

TEST_F(OneToOneWizardTest, CancelOnAnyPageClosesTheWholeWizardOnce) {
    NewWizard("TableToMongoCollection");
    ChooseCustomers();
    Dest().ClosePage();
    // The five pages are source, target, embed, summary and convert. Closing one of them has to
    // close the other four as well, including those not shown yet.
    ASSERT_EQ(wizard_->Pages().Size(), 5u);
    for (std::size_t i = 0; i < wizard_->Pages().Size(); ++i) EXPECT_TRUE(Page(i).Closed) << i;
}

TEST_F(OneToOneWizardTest, QueryNextTakesTheTypedQueryWithoutShowData) {
    // The fake database answers this exact text with the rows of customers, so the text typed
    // below has to match it to the letter.
    database_.Queries["select id, city from customers"] = "customers";
    NewWizard("QueryToMongoCollection");
    Source().Next();
    EXPECT_EQ(Source().Form.Messages, (std::vector<std::string>{"Please input query."}));
    // Sets the text without reporting a change and without asking for the sample. Next has to read
    // the box and fetch the rows itself, which the three sample rows below show.
    Source().Form.Get<FakeText>("edtSql").Value = "select id, city from customers";
    Source().Next();
    ASSERT_TRUE(Dest().Shown);
    EXPECT_EQ(Dest().StepItems, (std::vector<std::string>{"Source", "Target", "Summary", "Convert"}))
        << "a query's rows have no relationships to embed by";
    EXPECT_FALSE(test::HasPage(wizard_->Pages(), "TEmbedDlg"));
    // A query has no table name to propose, so the collection starts as "Data".
    EXPECT_EQ(Dest().Form.Get<FakeCombo>("cbbDestCollection").Text(), "Data");
    EXPECT_EQ(Source().Form.Get<FakeGrid>("grdData").RowCount(), 3);
    EXPECT_EQ(Fields().Column(1), (std::vector<std::string>{"id", "city"})) << "the map lists the query's columns";
}

TEST_F(OneToOneWizardTest, OneTableHasNoTablesAtOnceAndKeepsTheFilesOwn) {
    NewWizard("TableToMongoCollection");
    ChooseCustomers();
    NextToSummary();
    ASSERT_TRUE(Summary().Shown);
    EXPECT_FALSE(Summary().Form.Get<FakeSpin>("edtWorkers").Visible);
    EXPECT_FALSE(Summary().Form.Get<test::FakeLabel>("lblWorkers").Visible);
    wizard_->Configuration().SaveAll();
    const std::string file = File("customers.uld");
    wizard_->Session().SaveToFile(file);
    EXPECT_EQ(TIniFile(file).ReadString("Convert", "Workers", "(none)"), "(none)");

    // A file given a count by hand keeps it, though the page has no box.
    {
        // The block ends the INI object's life before the wizard opens the file, and UpdateFile
        // writes the new count out.
        TIniFile ini(file);
        ini.WriteInteger("Convert", "Workers", 5);
        ini.UpdateFile();
    }
    NewWizard("TableToMongoCollection");
    wizard_->LoadSession(file);
    // The hidden box must not write its own value over the 5 from the file, so the count is
    // checked after SaveAll and not just after loading.
    wizard_->Configuration().SaveAll();
    EXPECT_EQ(wizard_->Session().Misc().Workers, 5);
    const std::string summary = Summary().Form.Get<FakeText>("memSummary").Value;
    EXPECT_EQ(summary.find("at once"), std::string::npos) << "one table has nothing to load beside it: " << summary;
}

}  // namespace
}  // namespace stilbrook
