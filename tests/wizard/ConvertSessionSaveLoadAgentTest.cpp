/*
 * Checks the agent that saves, loads and closes a convert session together with its wizard pages.
 * Two page controllers write each call into one shared journal, so a test can read both which
 * calls the agent made through the mapper and in what order. Closing saves the pages first and
 * validates them after a yes, while an explicit save validates first and saves afterwards.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/UserFolders.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/ConvertSession.h"
#include "session/ConvertTypeOptions.h"
#include "session/DestSetOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/SessionManager.h"
#include "session/SourceSetOptions.h"
#include "session/TableSourceOptions.h"
#include "support/FakePrompts.h"
#include "support/SessionFixture.h"
#include "wizard/ConvertSessionFormMapper.h"
#include "wizard/ConvertSessionSaveLoadAgent.h"
#include "wizard/DataConvertController.h"

namespace stilbrook {
namespace {

/// A page controller that writes down what the mapper asks of it.
class TPageController : public TDataConvertController {
public:
    TPageController(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    bool Valid = true;
    // Makes SaveOptions throw after its journal entry, so the failed attempt is still recorded.
    bool FailSave = false;

    void SaveOptions() override {
        journal_.push_back(name_ + " save");
        if (FailSave) throw EStilbrook("disk full");
    }
    void LoadOptions() override { journal_.push_back(name_ + " load"); }
    bool Validate() override {
        journal_.push_back(name_ + " validate");
        return Valid;
    }

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

class ConvertSessionSaveLoadAgentTest : public test::SessionFixture {
protected:
    ConvertSessionSaveLoadAgentTest() {
        // The order of adding is the order of the calls, which is why source comes before target
        // in the expected journals.
        mapper_.AddController(&source_);
        mapper_.AddController(&target_);
    }

    std::vector<std::string> journal_;
    // Both pages hold a reference to journal_, so it is declared before them and outlives them.
    TPageController source_{"source", journal_};
    TPageController target_{"target", journal_};
    TConvertSessionFormMapper mapper_;
    test::FakePrompts prompts_;
    TSessionManager manager_{prompts_};
    std::unique_ptr<TConvertSession> session_ = CustomersToCollection();
    TConvertSessionSaveLoadAgent agent_{*session_, mapper_, manager_};
};

TEST_F(ConvertSessionSaveLoadAgentTest, ClosingAsksToSaveAChangedSessionAndAFailingPageKeepsItOpen) {
    // No: closes without a file.
    EXPECT_TRUE(agent_.QueryClose());
    // Both pages are saved although the answer is no, and neither is validated: validation waits
    // for a yes.
    EXPECT_EQ(journal_, (std::vector<std::string>{"source save", "target save"}));
    EXPECT_EQ(prompts_.Questions.size(), 1u);
    EXPECT_TRUE(prompts_.Dialog.empty());

    // Yes, but a page fails its check: the wizard stays open, nothing saved.
    prompts_.AnswerYes = true;
    target_.Valid = false;
    journal_.clear();
    EXPECT_FALSE(agent_.QueryClose());
    // The target page is the last to be checked, so its failure shows up after the source page has
    // passed.
    EXPECT_EQ(journal_, (std::vector<std::string>{"source save", "target save", "source validate",
                                                  "target validate"}));
    EXPECT_TRUE(prompts_.Dialog.empty());

    // Yes, every page valid: the save dialog, then it closes.
    target_.Valid = true;
    // The name given to the save dialog; the expected path adds the documents folder and the .uld
    // ending to it.
    prompts_.Typed = "customers";
    EXPECT_TRUE(agent_.QueryClose());
    EXPECT_EQ(session_->FileName(), DocumentsFolder() + "customers.uld");

    // Saved and unchanged: closes without a question.
    prompts_.Questions.clear();
    EXPECT_TRUE(agent_.QueryClose());
    EXPECT_TRUE(prompts_.Questions.empty());
}

TEST_F(ConvertSessionSaveLoadAgentTest, ClosingStaysPossibleWhenSavingThePagesFails) {
    target_.FailSave = true;
    // The exception from the target page does not leave QueryClose, which returns true without a
    // question, so a page that cannot be saved does not trap the user.
    EXPECT_TRUE(agent_.QueryClose());
    EXPECT_TRUE(prompts_.Questions.empty());
}

TEST_F(ConvertSessionSaveLoadAgentTest, SavingChecksEveryPageFirst) {
    prompts_.Typed = "checked";
    source_.Valid = false;
    EXPECT_FALSE(agent_.SaveSession());
    // The failing source page ends the check: the target page is not asked, and no page is saved.
    EXPECT_EQ(journal_, (std::vector<std::string>{"source validate"}));
    EXPECT_TRUE(prompts_.Dialog.empty());

    source_.Valid = true;
    journal_.clear();
    EXPECT_TRUE(agent_.SaveSession());
    EXPECT_EQ(journal_, (std::vector<std::string>{"source validate", "target validate", "source save",
                                                  "target save"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(DocumentsFolder() + "checked.uld"));
}

TEST_F(ConvertSessionSaveLoadAgentTest, LoadingAFileFillsEveryPage) {
    const std::string path = File("saved.uld");
    session_->RowsSelect().LoadRows = 25;
    session_->SaveToFile(path);
    // Resets the value in memory, so the 25 expected below can come only from the file.
    session_->RowsSelect().LoadRows = 0;
    agent_.LoadFile(path);
    EXPECT_EQ(session_->RowsSelect().LoadRows, 25);
    EXPECT_EQ(journal_, (std::vector<std::string>{"source load", "target load"}));
}

}  // namespace
}  // namespace stilbrook
