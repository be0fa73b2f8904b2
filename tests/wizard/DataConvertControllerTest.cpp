/*
 * Checks the base controller of the wizard pages: how it passes changes, loading, saving and
 * validation between a view, a model, an owner and its sub-controllers. The test doubles share one
 * journal, and the expected journals fix the order of the steps. Loading goes from parent to
 * child, saving from child to parent, and validation from view to controller to sub-controllers. A
 * controller gets its view in Init, so options, sub-controllers and switches used there have to be
 * set before that call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/Log.h"
#include "log/Logger.h"
#include "log/MemoryLogAppender.h"
#include "platform/Exceptions.h"
#include "session/DataConvertModel.h"
#include "wizard/DataConvertController.h"

namespace stilbrook {
namespace {

/// What happened, in order, across models, views and controllers.
using Journal = std::vector<std::string>;

// Records Refresh alone; storing and comparing do nothing here because the tests watch the order
// of calls, not the values.
class TJournalModel : public TDataConvertModel {
public:
    explicit TJournalModel(Journal& journal) : journal_(journal) {}
    void Refresh() override { journal_.push_back("refresh"); }
    void SaveTo(TIniFile&, const std::string&) override {}
    void LoadFrom(const TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }

private:
    Journal& journal_;
};

class TJournalView : public TDataConvertView {
public:
    explicit TJournalView(Journal& journal) : journal_(journal) {}
    bool Valid = true;
    bool Validate() override {
        journal_.push_back("view validate");
        return Valid;
    }

private:
    Journal& journal_;
};

// Adds nothing to its base. Its type is what counts, as CreateView asks for exactly this package.
class TJournalPackage : public TPartUIPackage {};

/// A controller that writes down each operation, fails the ones it is told
/// to, and may change its control while it loads.
class TJournalController : public TDataConvertController {
public:
    TJournalController(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}

    bool Valid = true;
    bool WithView = true;
    bool FailLoad = false;
    bool FailSave = false;
    // Does not own the view: it is a way for tests to reach the view after SetView has taken
    // ownership. It stays null until CreateView has run, or for good when WithView is false.
    TJournalView* OwnView = nullptr;

    void Add(TJournalController& sub) { AddSubController(&sub); }

    void CreateView() override {
        // The result is not needed; the call is made because it throws when Init was given a
        // package of another type.
        PackageAs<TJournalPackage>("TJournalPackage");
        if (!WithView) return;
        auto view = std::make_unique<TJournalView>(journal_);
        // The pointer has to be taken before the move, which leaves view empty.
        OwnView = view.get();
        SetView(std::move(view));
    }
    // Hands the controller's own package on to each sub-controller once InitSubsOnInit was called.
    // Otherwise the base version runs, which accepts a controller without sub-controllers and
    // throws for one that has them.
    void InitUIForSubControllers() override {
        if (initSubs_) {
            for (auto* sub : SubControllers()) sub->Init(Package());
        } else {
            TDataConvertController::InitUIForSubControllers();
        }
    }
    void LoadOptions() override {
        journal_.push_back(name_ + " load");
        // The view reports a change in the middle of loading, just as a control being filled
        // would. If events were not suspended at this point, a save would appear in the journal.
        if (OwnView) OwnView->DoChange(this);  // filling a control
        if (FailLoad) throw EStilbrook("no such table");
    }
    void SaveOptions() override {
        journal_.push_back(name_ + " save");
        if (FailSave) throw EStilbrook("disk full");
    }
    bool Validate() override {
        journal_.push_back(name_ + " validate");
        return Valid;
    }
    void InitSubsOnInit() { initSubs_ = true; }

private:
    std::string name_;
    Journal& journal_;
    bool initSubs_ = false;
};

class DataConvertControllerTest : public ::testing::Test {
protected:
    DataConvertControllerTest() { TLog::GetLogger().AddAppender(&log_); }
    // The logger outlives the fixture, so log_ has to be taken off it before the member is
    // destroyed.
    ~DataConvertControllerTest() override { TLog::GetLogger().RemoveAppender(&log_); }

    /// Log line `back` from the end (0: the last), without its time.
    std::string LogLine(std::size_t back = 0) const {
        // Counts from the end: with two lines, back 0 reads index 1 and back 1 reads index 0. A
        // back beyond the first line gives an empty string.
        const auto& lines = log_.Lines();
        if (lines.size() <= back) return "";
        const std::string& line = lines[lines.size() - 1 - back];
        // Drops everything up to the first tab. In a line without a tab, find returns npos, npos +
        // 1 wraps to 0, and the whole line is kept.
        return line.substr(line.find('\t') + 1);
    }

    Journal journal_;
    TJournalModel model_{journal_};
    TJournalPackage package_;
    TMemoryLogAppender log_;
};

TEST_F(DataConvertControllerTest, AControlChangeSavesThenRefreshesThenTellsTheOwner) {
    TJournalController controller("page", journal_);
    controller.SetOptions(&model_);
    controller.Init(&package_);
    ASSERT_NE(controller.OwnView, nullptr);
    const void* heard = nullptr;
    controller.OnChange = [&](const void* sender) {
        journal_.push_back("owner");
        heard = sender;
    };
    // Only the address of this variable matters: it is the sender that has to reach the owner
    // unchanged.
    int control = 0;
    controller.OwnView->DoChange(&control);
    EXPECT_EQ(journal_, (Journal{"page save", "refresh", "owner"}));
    EXPECT_EQ(heard, &control);

    journal_.clear();
    controller.OnChange = nullptr;
    controller.OwnView->DoChange(&control);
    EXPECT_EQ(journal_, (Journal{"page save"})) << "with nobody listening the model is not refreshed";
}

TEST_F(DataConvertControllerTest, LoadingFillsThisPageFirstWithoutFiringItsChanges) {
    TJournalController parent("parent", journal_), child("child", journal_);
    parent.Add(child);
    // Needed before Init, which would otherwise throw for a parent with a sub-controller.
    parent.InitSubsOnInit();
    parent.SetOptions(&model_);
    parent.Init(&package_);
    parent.OnChange = [&](const void*) { journal_.push_back("owner"); };
    parent.LoadSessionOptions();
    // Both controllers report a change while loading, so a missing suspension in either one would
    // add entries here.
    EXPECT_EQ(journal_, (Journal{"parent load", "child load"})) << "no save, no refresh, no owner";
    EXPECT_FALSE(parent.OwnView->EventsSuspended());

    journal_.clear();
    parent.SaveAndNotify();
    // The child saves first, so the model is refreshed and the owner told only when both have
    // saved.
    EXPECT_EQ(journal_, (Journal{"child save", "parent save", "refresh", "owner"}));
}

TEST_F(DataConvertControllerTest, FailuresAreLoggedWithTheClassAndReplaced) {
    TJournalController parent("parent", journal_), child("child", journal_);
    parent.Add(child);
    parent.InitSubsOnInit();
    parent.Init(&package_);
    child.FailLoad = true;
    try {
        parent.LoadSessionOptions();
        FAIL() << "loading went through";
    } catch (const EStilbrook& error) {
        EXPECT_STREQ(error.what(), "Can not load session");
    }
    EXPECT_FALSE(child.OwnView->EventsSuspended()) << "events come back after a failed load";
    // The child's own failure is logged first with its text, then the general message that
    // replaced it. The caller sees just the general one.
    EXPECT_EQ(LogLine(1), "[error]\tClass: TJournalController.LoadSessionOptions, no such table");
    EXPECT_EQ(LogLine(0), "[error]\tClass: TJournalController.LoadSessionOptions, Can not load session");

    child.FailSave = true;
    try {
        parent.SaveSessionOptions();
        FAIL() << "saving went through";
    } catch (const EStilbrook& error) {
        EXPECT_STREQ(error.what(), "Can not save session");
    }
    // No options were set on the parent in this test; the failure comes before a refresh would be
    // due.
    EXPECT_EQ(journal_.back(), "child save") << "the parent does not save after its child failed";
}

TEST_F(DataConvertControllerTest, ValidityStopsAtTheFirstFailingCheck) {
    // Expected lists the checks that ran up to and including the one that failed; Result is what
    // IsValid returns.
    struct Case {
        const char* Name;
        bool ViewValid, ParentValid, FirstValid, SecondValid;
        Journal Expected;
        bool Result;
    };
    const Case cases[] = {
        {"all pass", true, true, true, true,
         {"view validate", "parent validate", "view validate", "first validate", "view validate", "second validate"},
         true},
        {"the view fails", false, true, true, true, {"view validate"}, false},
        {"the controller fails", true, false, true, true, {"view validate", "parent validate"}, false},
        {"the first sub-controller fails", true, true, false, true,
         {"view validate", "parent validate", "view validate", "first validate"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        journal_.clear();
        TJournalController parent("parent", journal_), first("first", journal_), second("second", journal_);
        parent.Add(first);
        parent.Add(second);
        parent.InitSubsOnInit();
        // Creates the views, so the Valid flag of OwnView can be set only after this call.
        parent.Init(&package_);
        parent.OwnView->Valid = c.ViewValid;
        parent.Valid = c.ParentValid;
        first.Valid = c.FirstValid;
        second.Valid = c.SecondValid;
        EXPECT_EQ(parent.IsValid(), c.Result);
        EXPECT_EQ(journal_, c.Expected);
    }
}

TEST_F(DataConvertControllerTest, WiringMistakesAreNamed) {
    TJournalController parent("parent", journal_), child("child", journal_);
    parent.Add(child);
    try {
        // InitSubsOnInit is left out on purpose, so the base version runs and finds a child nobody
        // has initialised.
        parent.Init(&package_);
        FAIL() << "sub-controllers left without a package";
    } catch (const EStilbrook& error) {
        EXPECT_STREQ(error.what(),
                     "Should inherited InitUIForSubControllers for UJournalController.TJournalController");
    }

    // An object of the base type itself, so the cast to TJournalPackage in CreateView fails and
    // the message names both types.
    TPartUIPackage other;
    TJournalController page("page", journal_);
    try {
        page.Init(&other);
        FAIL() << "a package of another area was taken";
    } catch (const EStilbrook& error) {
        EXPECT_STREQ(error.what(), "Cast Error: TUIPackage to TJournalPackage, Real type: TPartUIPackage");
    }
}

}  // namespace
}  // namespace stilbrook
