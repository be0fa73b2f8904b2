/*
 * Checks the decisions around closing and saving a session: when the user is asked, what the
 * question says and where the session ends up. The manager talks to the user through a prompts
 * object, which is a fake here that plays back preset answers and records what it was shown.
 * Sessions are really written to disk, so the tests compare the recorded prompts with the files
 * and with the file name the session holds afterwards.
 */
#include <filesystem>
#include <string>
#include <vector>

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

namespace stilbrook {
namespace {

using test::FakePrompts;

class SessionManagerTest : public test::SessionFixture {
protected:
    // Declared before the manager because members are constructed in this order and the manager's
    // initializer uses it.
    FakePrompts prompts_;
    TSessionManager manager_{prompts_};
};

TEST_F(SessionManagerTest, AsksToSaveOnlyAChangedSessionThatIsNotBlank) {
    // Tables to collections with no table chosen: nothing to save.
    auto blank = factory_->NewSession(TConvertTypeOptions("TableSetToMongoCollectionSet"));
    // Guards the premise: if the session were not blank, the missing question would prove nothing
    // about blank sessions.
    ASSERT_TRUE(blank->IsBlank());
    EXPECT_FALSE(manager_.AskSaveChanged(*blank));
    EXPECT_TRUE(prompts_.Questions.empty()) << "a blank session is closed without a question";

    auto session = CustomersToCollection();
    // The return value is simply the user's answer. After "no" the session still counts as
    // changed, so the second round asks again and two questions are recorded.
    for (bool yes : {false, true}) {
        prompts_.AnswerYes = yes;
        EXPECT_EQ(manager_.AskSaveChanged(*session), yes);
    }
    ASSERT_EQ(prompts_.Questions.size(), 2u);
    // Without a file name the question carries the description; once the session has been loaded
    // from a file, the path takes its place.
    EXPECT_EQ(prompts_.Questions[0], "Save changed session now?\r\n" + session->GetDescription());

    const std::string path = File("customers.uld");
    session->SaveToFile(path);
    auto loaded = factory_->LoadSession(path);
    prompts_.Questions.clear();
    EXPECT_FALSE(manager_.AskSaveChanged(*loaded));
    EXPECT_TRUE(prompts_.Questions.empty()) << "a session just loaded and not changed asks nothing";
    dynamic_cast<TConvertSession&>(*loaded).RowsSelect().LoadRows = 10;
    // AnswerYes is still true from the last round of the loop above.
    EXPECT_TRUE(manager_.AskSaveChanged(*loaded));
    ASSERT_EQ(prompts_.Questions.size(), 1u);
    EXPECT_EQ(prompts_.Questions[0], "Save changed session now?\r\n" + path);
}

TEST_F(SessionManagerTest, SavesWhereTheDialogSaysAndOpensTheBatchFileDialogWhenAsked) {
    auto session = CustomersToCollection();
    prompts_.Typed = "my session";
    EXPECT_TRUE(manager_.SaveAs(*session));
    const std::string saved = DocumentsFolder() + "my_session.uld";
    EXPECT_EQ(session->FileName(), saved);
    EXPECT_FALSE(ReadAll(saved).empty()) << "the session is written into the file the dialog created";
    EXPECT_TRUE(prompts_.BatchFiles.empty());
    // The fake records four strings for a dialog, among them the caption at 0, the current file
    // name at 1 and the default extension at 3.
    ASSERT_EQ(prompts_.Dialog.size(), 4u);
    EXPECT_EQ(prompts_.Dialog[1], "") << "a new session has no file name yet";
    EXPECT_EQ(prompts_.Dialog[3], "uld");
    EXPECT_EQ(prompts_.Dialog[0].find("Save Session ("), 0u);
    // The description spans two lines joined by \r\n, so it has to be flattened before it can
    // serve as a caption.
    EXPECT_EQ(prompts_.Dialog[0].find("\r\n"), std::string::npos) << prompts_.Dialog[0];

    // Typed keeps its value, so the second save goes to the same file. That leads to the backup,
    // and the batch file dialog receives the saved path.
    prompts_.MakeBatchFile = true;
    EXPECT_TRUE(manager_.SaveAs(*session));
    EXPECT_EQ(prompts_.Dialog[0], "Save Session (" + saved + ")");
    EXPECT_EQ(prompts_.Dialog[1], saved);
    EXPECT_EQ(prompts_.BatchFiles, std::vector<std::string>{saved});
    EXPECT_TRUE(std::filesystem::exists(saved + ".bak")) << "saving again keeps the previous file";
}

TEST_F(SessionManagerTest, ACancelledDialogSavesNothing) {
    auto session = CustomersToCollection();
    // Asking for a batch file makes the empty list below meaningful: a cancelled dialog suppresses
    // that step too. Typed is left unset, which the fake dialog treats as a cancel.
    prompts_.MakeBatchFile = true;
    EXPECT_FALSE(manager_.SaveAs(*session));
    EXPECT_TRUE(session->FileName().empty());
    EXPECT_TRUE(prompts_.BatchFiles.empty());
}

}  // namespace
}  // namespace stilbrook
