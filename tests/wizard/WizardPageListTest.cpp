/*
 * Checks how the page list links its pages, without building a wizard. Each journal page appends
 * what is done to it to one shared journal, so a test can compare the order of calls across pages.
 * The tests fire a page's own events, OnBack directly or OnPageClose through ClosePage, and the
 * list answers by showing, hiding or closing the others.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/FakeForm.h"
#include "wizard/WizardPageList.h"

namespace stilbrook {
namespace {

using Journal = std::vector<std::string>;

/// A page that writes down what is done to it; closing it fires its close
/// event, as a window's close does.
class TJournalPage : public TWizardPage {
public:
    // The journal is held by reference and shared by the pages, so it must outlive them.
    TJournalPage(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}

    bool Visible = false;
    bool Closed = false;
    std::string Caption;
    std::vector<std::string> Items;
    std::size_t Selected = 0;

    void ShowPage() override {
        Visible = true;
        journal_.push_back("show " + name_);
    }
    void HidePage() override {
        Visible = false;
        journal_.push_back("hide " + name_);
    }
    void ClosePage() override {
        Closed = true;
        journal_.push_back("close " + name_);
        // Fired last, after the page has noted its own close, so the closes it sets off on other
        // pages come later in the journal.
        if (OnPageClose) OnPageClose();
    }
    // Rebuilds the items on each call; current must be a valid index into steps, as it is not
    // checked.
    void ShowSteps(const std::vector<TWizardStep>& steps, std::size_t current) override {
        Items.clear();
        for (const auto& step : steps) Items.push_back(step.Name + ": " + step.Comment);
        Selected = current;
        Caption = steps[current].Name;
    }
    TFormControls& Controls() override { return form_; }
    // Returns at once, since no window is there to wait for.
    void WaitUntilClosed() override {}

private:
    test::FakeForm form_;
    std::string name_;
    Journal& journal_;
};

class WizardPageListTest : public ::testing::Test {
protected:
    WizardPageListTest() {
        for (const char* name : {"source", "target", "summary", "convert"}) {
            // The list owns the page; pages_ keeps a plain pointer that stays valid as long as
            // list_ lives. The downcast holds because the page added is the one made here.
            pages_.push_back(&static_cast<TJournalPage&>(list_.Add(std::make_unique<TJournalPage>(name, journal_))));
        }
    }

    Journal journal_;
    TWizardPageList list_;
    std::vector<TJournalPage*> pages_;
};

TEST_F(WizardPageListTest, EveryPageShowsTheStepsWithItsOwnMarked) {
    list_.ApplySteps({{"Source", "Open Source"}, {"Target", "Set Target"}, {"Summary", "Summary"},
                      {"Convert", "Convert Data"}});
    const std::vector<std::string> captions = {"Source", "Target", "Summary", "Convert"};
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(pages_[i]->Caption, captions[i]);
        EXPECT_EQ(pages_[i]->Selected, i);
        EXPECT_EQ(pages_[i]->Items, (std::vector<std::string>{"Source: Open Source", "Target: Set Target",
                                                               "Summary: Summary", "Convert: Convert Data"}));
    }
}

TEST_F(WizardPageListTest, BackShowsThePageBeforeAndTheFirstPageHasNone) {
    pages_[3]->OnBack();
    // The page before is shown first and only then is this one hidden, so there is no moment
    // without a page.
    EXPECT_EQ(journal_, (Journal{"show summary", "hide convert"}));
    // Back works from the page that fires it, not from the one shown last: target leads to source
    // although summary is on show.
    pages_[1]->OnBack();
    EXPECT_EQ(journal_.back(), "hide target");
    EXPECT_TRUE(pages_[0]->Visible);

    journal_.clear();
    pages_[0]->OnBack();
    EXPECT_TRUE(journal_.empty());
}

TEST_F(WizardPageListTest, ClosingOnePageClosesEveryOtherOnce) {
    pages_[2]->ClosePage();
    // The page the user closed comes first, then the others in list order. Each of them fires its
    // own close event while the first is still being handled; answering those as well would repeat
    // entries.
    EXPECT_EQ(journal_, (Journal{"close summary", "close source", "close target", "close convert"}))
        << "the nested close events of the other pages do nothing";
    for (auto* page : pages_) EXPECT_TRUE(page->Closed);
}

}  // namespace
}  // namespace stilbrook
