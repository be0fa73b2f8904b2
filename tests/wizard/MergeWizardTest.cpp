#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/IniFile.h"
#include "platform/TextUtil.h"
#include "session/ConvertSession.h"
#include "session/DestSetOptions.h"
#include "session/MergeOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/SessionManager.h"
#include "session/SourceSetOptions.h"
#include "session/TableSourceOptions.h"
#include "support/FakePrompts.h"
#include "support/FakeWizardPage.h"
#include "support/SessionFixture.h"
#include "wizard/1To1Wizard.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "wizard/IncrementalController.h"
#include "wizard/MergeController.h"
#include "wizard/NToNWizard.h"

namespace stilbrook {
namespace {

using test::FakeCheck;
using test::FakeCheckList;
using test::FakeCombo;
using test::FakeGrid;
using test::FakeLabel;
using test::FakePanel;
using test::FakeRadioGroup;
using test::FakeSpin;
using test::FakeText;
using test::FakeWizardPage;

using TColumns = std::vector<std::pair<std::string, std::string>>;
using TNames = std::vector<std::string>;

TEST(IncrementalColumnsTest, RowversionsComeFirstThenDatesThenIntegersAndNothingElse) {
    struct Case {
        const char* name;
        TColumns columns;
        TNames offered;
    };
    const Case cases[] = {
        {"every kind, mixed",
         {{"id", "int"}, {"name", "nvarchar"}, {"changed", "datetime2"}, {"rv", "timestamp"}, {"qty", "smallint"},
          {"born", "date"}, {"price", "money"}, {"seq", "bigint"}, {"at", "smalldatetime"},
          {"guid", "uniqueidentifier"}, {"t", "time"}, {"offset", "datetimeoffset"}, {"n", "tinyint"},
          {"old", "datetime"}},
         {"rv", "changed", "born", "at", "old", "id", "qty", "seq", "n"}},
        {"a type as the catalogue spells it", {{"Ver", " ROWVERSION "}, {"Stamp", "DateTime2"}}, {"Ver", "Stamp"}},
        {"nothing that rises", {{"a", "varchar"}, {"b", "float"}, {"c", "decimal"}, {"d", "varbinary"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TNames offered;
        for (const auto& candidate : TIncrementalController::Candidates(c.columns)) offered.push_back(candidate.Column);
        EXPECT_EQ(offered, c.offered);
    }
}

TEST(KeyListTest, TheKeyColumnsLeadInKeyOrderAndTheRestKeepTheirs) {
    struct Case {
        TNames first;
        TNames listed;
    };
    const TNames columns{"order_id", "line_no", "product_id", "qty"};
    const Case cases[] = {
        {{}, {"order_id", "line_no", "product_id", "qty"}},
        {{"line_no", "order_id"}, {"line_no", "order_id", "product_id", "qty"}},
        {{"QTY"}, {"qty", "order_id", "line_no", "product_id"}},
        {{"gone", "product_id"}, {"product_id", "order_id", "line_no", "qty"}},
    };
    for (const auto& c : cases) EXPECT_EQ(TMergeController::KeyListOrder(columns, c.first), c.listed);
}

/// The merge and incremental settings of the one-table wizard over fake
/// pages and in-memory servers.
class MergeWizardTest : public test::SessionFixture {
protected:
    MergeWizardTest() {
        test::RegisterFakePages();
        database_.AddTable("dbo", "items", {"id", "code", "name", "version", "modified", "rv", "price"})
            .Typed("id", "int")
            .Typed("version", "int")
            .Typed("modified", "datetime2")
            .Typed("rv", "timestamp")
            .Typed("price", "money")
            .PrimaryKey = {"code"};
    }

    T1To1Wizard& NewWizard(const std::string& convertType = "TableToMongoCollection") {
        wizard_ = std::make_unique<T1To1Wizard>(TConvertTypeOptions(convertType), manager_);
        wizard_->Create();
        wizard_->Show();
        return *wizard_;
    }
    FakeWizardPage& Page(std::size_t index) { return dynamic_cast<FakeWizardPage&>(wizard_->Pages()[index]); }
    FakeWizardPage& Source() { return Page(0); }
    FakeWizardPage& Dest() { return Page(1); }
    FakeWizardPage& Embed() { return test::PageOf(wizard_->Pages(), "TEmbedDlg"); }
    FakeWizardPage& Summary() { return test::PageOf(wizard_->Pages(), "TSimpleSummaryDlg"); }
    FakeCombo& Column() { return Source().Form.Get<FakeCombo>("cbbIncrementalColumn"); }
    FakeCheckList& Keys() { return Dest().Form.Get<FakeCheckList>("lstKeyFields"); }
    FakePanel& MergeGroup() { return Dest().Form.Get<FakePanel>("grpMerge"); }
    TMergeOptions& Merge() { return wizard_->Session().Merge(); }
    std::string SummaryText() { return Summary().Form.Get<FakeText>("memSummary").Value; }
    /// The message the page showed last, for a page that did not move on.
    std::string LastMessage(FakeWizardPage& page) {
        return page.Form.Messages.empty() ? std::string() : page.Form.Messages.back();
    }

    /// dbo.items chosen, on to the target page with Merge chosen.
    void ItemsMerged() {
        Source().Form.Get<FakeCombo>("cbbSourceTable").UserSelect("items");
        Source().Next();
        Dest().Form.Get<FakeCombo>("cbbLoadType").UserSelect("Merge");
    }

    /// Next on the target page, and for a table on the embedded tables page
    /// that follows it, which embeds nothing and goes on to the summary.
    void NextToSummary() {
        Dest().Next();
        if (!test::HasPage(wizard_->Pages(), "TEmbedDlg") || !Embed().Shown) return;
        Embed().Next();
        EXPECT_FALSE(Embed().Shown) << LastMessage(Embed());
    }
    /// Back from the summary, past the embedded tables, to the target page.
    void BackToTarget() {
        Summary().Back();
        if (test::HasPage(wizard_->Pages(), "TEmbedDlg")) Embed().Back();
        EXPECT_TRUE(Dest().Shown);
    }

    test::FakePrompts prompts_;
    TSessionManager manager_{prompts_};
    std::unique_ptr<T1To1Wizard> wizard_;
};

TEST_F(MergeWizardTest, TheSourcePageOffersTheRisingColumnsAndTheRunTakesTheChosenOne) {
    NewWizard();
    EXPECT_EQ(Column().List, TNames{TIncrementalController::kEveryRow}) << "no table, no column";
    Source().Form.Get<FakeCombo>("cbbSourceTable").UserSelect("items");
    EXPECT_EQ(Column().List, (TNames{TIncrementalController::kEveryRow, "rv (timestamp)", "modified (datetime2)",
                                     "id (int)", "version (int)"}));
    EXPECT_EQ(Column().Text(), TIncrementalController::kEveryRow);
    auto& everything = Source().Form.Get<FakeCheck>("chkReadEverything");
    auto& overlap = Source().Form.Get<FakeSpin>("edtOverlapSeconds");
    EXPECT_FALSE(everything.Enabled) << "nothing to read everything of";
    EXPECT_FALSE(overlap.Visible);

    Column().UserSelect("modified (datetime2)");
    EXPECT_TRUE(everything.Enabled);
    EXPECT_TRUE(overlap.Visible) << "a date column may read again below its mark";
    overlap.UserSet(90);
    everything.UserClick();
    Column().UserSelect("version (int)");
    EXPECT_FALSE(overlap.Visible) << "an integer rises exactly";
    Source().Next();
    ASSERT_TRUE(Dest().Shown);
    EXPECT_EQ(Merge().IncrementalColumn, "version");
    EXPECT_EQ(Merge().IncrementalOverlapSeconds, 0) << "the seconds were hidden";
    EXPECT_TRUE(wizard_->Session().ReadEverything);

    // Another table without that column: the choice stays in sight, and is refused.
    Dest().Back();
    Source().Form.Get<FakeCombo>("cbbSourceTable").UserSelect("customers");
    EXPECT_EQ(Column().List, (TNames{TIncrementalController::kEveryRow, "version (not a rising column of this source)"}));
    EXPECT_EQ(Column().Text(), "version (not a rising column of this source)");
    EXPECT_EQ(Source().Form.Get<FakeLabel>("lblIncrementalNote").Value,
              "The source has no rowversion, date or integer column.");
    Source().Next();
    EXPECT_TRUE(Source().Shown);
    EXPECT_EQ(LastMessage(Source()), "The source has no rowversion, date or integer column version: choose one of "
                                     "the columns listed, or read every row.");
    Column().UserSelect(TIncrementalController::kEveryRow);
    Source().Next();
    EXPECT_TRUE(Dest().Shown);
    EXPECT_EQ(Merge().IncrementalColumn, "");
    EXPECT_FALSE(wizard_->Session().ReadEverything) << "no column, nothing to read everything of";
}

TEST_F(MergeWizardTest, MergeShowsTheKeyWithThePrimaryKeyTickedFirstAndSavesWhatItShows) {
    NewWizard();
    Source().Form.Get<FakeCombo>("cbbSourceTable").UserSelect("items");
    Source().Next();
    EXPECT_FALSE(MergeGroup().Visible) << "Append has no merge settings";
    Dest().Form.Get<FakeCombo>("cbbLoadType").UserSelect("Merge");
    EXPECT_TRUE(MergeGroup().Visible);
    EXPECT_EQ(Keys().List, (TNames{"code", "id", "name", "version", "modified", "rv", "price"}));
    EXPECT_EQ(Keys().Ticked(), TNames{"code"});
    EXPECT_EQ(Dest().Form.Get<FakeLabel>("lblKeyNote").Value, "The primary key is code.");
    EXPECT_EQ(Dest().Form.Get<FakeRadioGroup>("rgIdFrom").Index, 0) << "_id is the key's value";
    EXPECT_FALSE(Dest().Form.Get<FakeSpin>("edtMaxDeletePercent").Enabled) << "no deletes, no limit";
    EXPECT_EQ(Dest().Form.Get<FakeSpin>("edtMaxDeletePercent").Value(), 10);

    struct Step {
        const char* name;
        std::function<void()> edit;
        TNames keyFields;
        bool idFromKey;
        bool syncDeletes;
        int maxDeletePercent;
        std::string summary;
    };
    const Step steps[] = {
        {"the primary key as it is", [] {}, {}, true, false, 10,
         "Merge by key code (the primary key); _id is the key's value.\r\n"
         "Does not carry deletes over: a document whose row was deleted stays."},
        {"another key column", [&] { Keys().UserTick("id", true); }, {"code", "id"}, true, false, 10,
         "Merge by key code, id; _id is the key's value."},
        {"an ObjectId and deletes carried over",
         [&] {
             Dest().Form.Get<FakeRadioGroup>("rgIdFrom").UserSelect("an ObjectId, with a unique index on the key");
             Dest().Form.Get<FakeCheck>("chkSyncDeletes").UserClick();
             EXPECT_TRUE(Dest().Form.Get<FakeSpin>("edtMaxDeletePercent").Enabled);
             Dest().Form.Get<FakeSpin>("edtMaxDeletePercent").UserSet(25);
         },
         {"code", "id"}, false, true, 25,
         "Merge by key code, id; _id is an ObjectId, with a unique index on the key.\r\n"
         "Carries deletes over: the documents whose key is no longer in the source are deleted, at most 25% of the "
         "collection (more fails the item and deletes nothing)."},
        {"the key's value again", [&] { Dest().Form.Get<FakeRadioGroup>("rgIdFrom").UserSelect("the key's value"); },
         {"code", "id"}, true, true, 25, "; _id is the key's value."},
        {"Append shows and saves no merge", [&] { Dest().Form.Get<FakeCombo>("cbbLoadType").UserSelect("Append"); },
         {}, true, false, 10, "Append: "},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (!Dest().Shown) BackToTarget();
        step.edit();
        NextToSummary();
        ASSERT_TRUE(Summary().Shown) << LastMessage(Dest());
        EXPECT_EQ(Merge().KeyFields, step.keyFields);
        EXPECT_EQ(Merge().IdFromKey, step.idFromKey);
        EXPECT_EQ(Merge().SyncDeletes, step.syncDeletes);
        EXPECT_EQ(Merge().MaxDeletePercent, step.maxDeletePercent);
        EXPECT_NE(SummaryText().find(step.summary), std::string::npos) << SummaryText();
    }
    EXPECT_EQ(SummaryText().find("Merge by"), std::string::npos) << SummaryText();
    BackToTarget();
    Dest().Form.Get<FakeCombo>("cbbLoadType").UserSelect("Merge");
    EXPECT_EQ(Keys().Ticked(), (TNames{"code", "id"})) << "what was ticked before Append is still ticked";
    EXPECT_TRUE(Dest().Form.Get<FakeCheck>("chkSyncDeletes").Value);

    // Another table brings its own columns and its own primary key.
    database_.Tables.front().PrimaryKey = {"city", "id"};
    Dest().Back();
    Source().Form.Get<FakeCombo>("cbbSourceTable").UserSelect("customers");
    Source().Next();
    EXPECT_EQ(Keys().List, (TNames{"city", "id", "name"}));
    EXPECT_EQ(Keys().Ticked(), (TNames{"city", "id"}));
    EXPECT_EQ(Dest().Form.Get<FakeLabel>("lblKeyNote").Value, "The primary key is city, id.");
}

TEST_F(MergeWizardTest, TheTargetPageRefusesAMergeTheRunWouldRefuse) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::string message;
    };
    const Case cases[] = {
        {"no key column", [&] { Keys().UserTick("code", false); },
         "A merge needs a key: tick the columns that identify a row."},
        {"a key column the map leaves out", [&] { Dest().Form.Get<FakeGrid>("grdFields").UserSetCell(0, 1, "0"); },
         "The key column code is not among the columns mapped into the collection: include it in the Columns Map, "
         "or choose another key."},
        {"another column stored as _id", [&] { Dest().Form.Get<FakeGrid>("grdFields").UserSetCell(2, 0, "_id"); },
         "The column id is mapped to _id: a merge then needs it alone as its key, with _id the key's value."},
        {"an incremental read into Replace",
         [&] {
             Dest().Back();
             Column().UserSelect("version (int)");
             Source().Next();
             Dest().Form.Get<FakeCombo>("cbbLoadType").UserSelect("Replace");
         },
         "Reading only the rows changed since the last run (by version) needs Merge: a Replace would leave the "
         "collection with those rows alone, and an Append would store a row read again twice."},
        {"an incremental read into Append",
         [&] {
             Dest().Back();
             Column().UserSelect("version (int)");
             Source().Next();
             Dest().Form.Get<FakeCombo>("cbbLoadType").UserSelect("Append");
         },
         "Reading only the rows changed since the last run (by version) needs Merge: a Replace would leave the "
         "collection with those rows alone, and an Append would store a row read again twice."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWizard();
        ItemsMerged();
        c.edit();
        Dest().Next();
        EXPECT_TRUE(Dest().Shown) << "the page stays";
        EXPECT_EQ(LastMessage(Dest()), c.message);
    }
    // The one column stored as _id may be the whole key.
    NewWizard();
    ItemsMerged();
    Dest().Form.Get<FakeGrid>("grdFields").UserSetCell(2, 1, "_id");
    NextToSummary();
    EXPECT_TRUE(Summary().Shown) << LastMessage(Dest());
}

TEST_F(MergeWizardTest, AQueryHasNoPrimaryKeySoTheUserTicksOne) {
    database_.AddTable("dbo", "query_rows", {"id", "name", "version"}).Typed("id", "int").Typed("version", "int");
    database_.Queries["select id, name, version from items"] = "query_rows";
    NewWizard("QueryToMongoCollection");
    Source().Form.Get<FakeText>("edtSql").Value = "select id, name, version from items";
    Source().Next();
    ASSERT_TRUE(Dest().Shown) << LastMessage(Source());
    EXPECT_EQ(Column().List, (TNames{TIncrementalController::kEveryRow, "id (int)", "version (int)"}))
        << "Next read the query's columns";
    Dest().Form.Get<FakeCombo>("cbbLoadType").UserSelect("Merge");
    EXPECT_EQ(Keys().List, (TNames{"id", "name", "version"}));
    EXPECT_TRUE(Keys().Ticked().empty());
    EXPECT_EQ(Dest().Form.Get<FakeLabel>("lblKeyNote").Value,
              "A query has no primary key: tick the columns that identify a row.");
    Dest().Next();
    EXPECT_EQ(LastMessage(Dest()), "A merge needs a key: tick the columns that identify a row.");
    Keys().UserTick("id", true);
    NextToSummary();
    ASSERT_TRUE(Summary().Shown) << LastMessage(Dest());
    EXPECT_EQ(Merge().KeyFields, TNames{"id"});
}

TEST_F(MergeWizardTest, ASavedSessionShowsItsMergeAgainAndIsNotChangedByBeingShown) {
    const std::string file = File("items.uld");
    NewWizard();
    Source().Form.Get<FakeCombo>("cbbSourceTable").UserSelect("items");
    Column().UserSelect("modified (datetime2)");
    Source().Form.Get<FakeSpin>("edtOverlapSeconds").UserSet(30);
    Source().Form.Get<FakeCheck>("chkReadEverything").UserClick();
    Source().Next();
    Dest().Form.Get<FakeCombo>("cbbLoadType").UserSelect("Merge");
    Dest().Form.Get<FakeRadioGroup>("rgIdFrom").UserSelect("an ObjectId, with a unique index on the key");
    Dest().Form.Get<FakeCheck>("chkSyncDeletes").UserClick();
    Dest().Form.Get<FakeSpin>("edtMaxDeletePercent").UserSet(5);
    Dest().Next();
    prompts_.Typed = file;
    ASSERT_TRUE(wizard_->Configuration().SaveSession()) << LastMessage(Dest());

    struct Case {
        const char* keyFields;
        TNames ticked;
        TNames listed;
    };
    const Case cases[] = {
        {"", {"code"}, {"code", "id", "name", "version", "modified", "rv", "price"}},
        {"code", {"code"}, {"code", "id", "name", "version", "modified", "rv", "price"}},
        {"version|id", {"version", "id"}, {"version", "id", "code", "name", "modified", "rv", "price"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyFields);
        {
            TIniFile ini(file);
            ini.WriteString("Convert", "KeyFields", c.keyFields);
            ini.UpdateFile();
        }
        NewWizard();
        wizard_->LoadSession(file);
        ASSERT_TRUE(Summary().Shown);
        EXPECT_TRUE(MergeGroup().Visible);
        EXPECT_EQ(Keys().List, c.listed);
        EXPECT_EQ(Keys().Ticked(), c.ticked);
        EXPECT_EQ(Dest().Form.Get<FakeRadioGroup>("rgIdFrom").Index, 1);
        EXPECT_TRUE(Dest().Form.Get<FakeCheck>("chkSyncDeletes").Value);
        EXPECT_EQ(Dest().Form.Get<FakeSpin>("edtMaxDeletePercent").Value(), 5);
        EXPECT_EQ(Column().Text(), "modified (datetime2)");
        EXPECT_TRUE(Source().Form.Get<FakeSpin>("edtOverlapSeconds").Visible);
        EXPECT_EQ(Source().Form.Get<FakeSpin>("edtOverlapSeconds").Value(), 30);
        EXPECT_FALSE(Source().Form.Get<FakeCheck>("chkReadEverything").Value) << "never saved";
        // Closing asks nothing: the pages hold what the file holds.
        prompts_.Questions.clear();
        EXPECT_TRUE(wizard_->Configuration().QueryClose());
        EXPECT_TRUE(prompts_.Questions.empty()) << prompts_.Questions.front();
        // Saved again from the pages, the file says the same.
        prompts_.Typed = File("again.uld");
        ASSERT_TRUE(wizard_->Configuration().SaveSession()) << LastMessage(Dest());
        TIniFile again(File("again.uld"));
        EXPECT_EQ(again.ReadString("Convert", "KeyFields", ""), c.keyFields);
        EXPECT_EQ(again.ReadString("Convert", "LoadType", ""), "Merge");
        EXPECT_EQ(again.ReadString("Convert", "IdFrom", ""), "ObjectId");
        EXPECT_EQ(again.ReadString("Convert", "IncrementalColumn", ""), "modified");
        EXPECT_EQ(again.ReadString("Convert", "IncrementalOverlapSeconds", ""), "30");
        EXPECT_EQ(again.ReadString("Convert", "SyncDeletes", ""), "1");
        EXPECT_EQ(again.ReadString("Convert", "MaxDeletePercent", ""), "5");
    }
}

/// Tables into as many collections: each table's primary key is its key.
TEST_F(MergeWizardTest, TablesIntoCollectionsMergeByEachTablesPrimaryKey) {
    auto wizard = std::make_unique<TNToNWizard>(TConvertTypeOptions("TableSetToMongoCollectionSet"), manager_);
    wizard->Create();
    wizard->Show();
    dynamic_cast<FakeWizardPage&>(wizard->Pages()[0]).Next();
    auto& page = dynamic_cast<FakeWizardPage&>(wizard->Pages()[1]);
    ASSERT_TRUE(page.Shown);
    EXPECT_EQ(page.Form.FindControl("lstKeyFields"), nullptr);
    EXPECT_FALSE(page.Form.Get<FakePanel>("grpMerge").Visible) << "Replace comes first";
    page.Form.Get<FakeRadioGroup>("rgConvertType").UserSelect("Merge");
    EXPECT_TRUE(page.Form.Get<FakePanel>("grpMerge").Visible);
    EXPECT_EQ(page.Form.Get<FakeLabel>("lblKeyNote").Value,
              "Each table's own primary key (a table without one fails its item).");
    page.Form.Get<FakeRadioGroup>("rgIdFrom").UserSelect("an ObjectId, with a unique index on the key");
    page.Form.Get<FakeCheck>("chkSyncDeletes").UserClick();
    page.Next();
    ASSERT_TRUE(dynamic_cast<FakeWizardPage&>(wizard->Pages()[2]).Shown) << LastMessage(page);
    EXPECT_EQ(wizard->Session().DestSet().GetLoadType(), "Merge");
    EXPECT_TRUE(wizard->Session().Merge().KeyFields.empty());
    EXPECT_FALSE(wizard->Session().Merge().IdFromKey);
    EXPECT_TRUE(wizard->Session().Merge().SyncDeletes);
    page.Form.Get<FakeRadioGroup>("rgConvertType").UserSelect("Append");
    EXPECT_FALSE(page.Form.Get<FakePanel>("grpMerge").Visible);
}

}  // namespace
}  // namespace stilbrook
