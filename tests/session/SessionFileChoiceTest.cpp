/*
 * Checks how a typed session name becomes a full path and a file that exists, or a refusal with a
 * message. TSessionFileChoice::Check takes the typed text and a default extension and returns the
 * outcome, the file name and the message together. The tests work on the real file system inside
 * temporary user folders, so they can look at the created file, its permissions and its content.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/UserFolders.h"
#include "session/SessionFileChoice.h"
#include "support/IsolatedUserDirs.h"

namespace stilbrook {
namespace {

struct NameCase {
    const char* Typed;
    const char* Expected;  ///< relative to the documents folder when it has no "/"
};

TEST(SessionFileChoiceTest, CompletesTheTypedNameAndCreatesTheFile) {
    test::IsolatedUserDirs dirs;
    const std::string documents = DocumentsFolder();
    const std::string elsewhere = dirs.File("elsewhere");
    std::filesystem::create_directories(elsewhere);
    // Outer blanks are trimmed and inner ones become underscores: "a b c.uld" turns into
    // "a_b_c.uld". The default extension is added when the name has none, so "orders.session"
    // keeps its own.
    const NameCase cases[] = {
        {"my session", "my_session.uld"},
        {"  orders  ", "orders.uld"},
        {"orders.session", "orders.session"},
        {"a b c.uld", "a_b_c.uld"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        TSessionFileChoice choice = TSessionFileChoice::Check(c.Typed, "uld");
        EXPECT_TRUE(choice.Accepted) << choice.Message;
        // The two parts are joined without a separator, so the documents folder has to come back
        // with a trailing one.
        EXPECT_EQ(choice.FileName, documents + c.Expected);
        EXPECT_TRUE(std::filesystem::is_regular_file(choice.FileName));
    }
    // A name with a folder keeps its blanks and its folder.
    TSessionFileChoice placed = TSessionFileChoice::Check(elsewhere + "/my session", "ulq");
    EXPECT_TRUE(placed.Accepted) << placed.Message;
    EXPECT_EQ(placed.FileName, elsewhere + "/my session.ulq");
    struct stat info {};
    ASSERT_EQ(::stat(placed.FileName.c_str(), &info), 0);
    // The mask leaves just the permission bits; 0600 lets the owner read and write and gives group
    // and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a session file holds enciphered passwords";
}

TEST(SessionFileChoiceTest, AnExistingFileIsAcceptedAsItIs) {
    test::IsolatedUserDirs dirs;
    const std::string existing = dirs.File("kept.uld");
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before Check looks at the file.
    std::ofstream(existing) << "[Convert]\nConvertType=TableToMongoCollection\n";
    TSessionFileChoice choice = TSessionFileChoice::Check(existing, "uld");
    EXPECT_TRUE(choice.Accepted);
    std::ifstream kept(existing);
    std::string first;
    std::getline(kept, first);
    EXPECT_EQ(first, "[Convert]") << "the file is not emptied";
}

TEST(SessionFileChoiceTest, RefusesAnEmptyNameAndAFileThatCannotBeCreated) {
    test::IsolatedUserDirs dirs;
    TSessionFileChoice blank = TSessionFileChoice::Check("   ", "uld");
    EXPECT_FALSE(blank.Accepted);
    EXPECT_EQ(blank.Message, "Please choose/enter session file.");
    EXPECT_EQ(blank.FileName, "   ") << "the edit keeps what was typed";

    // The parent folders do not exist and Check does not create them, so the creation fails and
    // the system's own error text becomes part of the message.
    const std::string missing = dirs.File("no/such/folder/s.uld");
    TSessionFileChoice refused = TSessionFileChoice::Check(missing, "uld");
    EXPECT_FALSE(refused.Accepted);
    EXPECT_EQ(refused.FileName, missing);
    EXPECT_EQ(refused.Message, "Can not create Session file \"" + missing +
                                   "\": No such file or directory, please select another file.");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace stilbrook
