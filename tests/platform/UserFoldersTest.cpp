/*
 * Checks where the home, data, documents and configuration folders are looked up. The fixture
 * points HOME at a temporary folder and clears the XDG variables, so each test starts from the
 * defaults and sets just what it needs. The data folder is created on request, whereas asking for
 * the documents folder only computes a path.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FileBytes.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "platform/Exceptions.h"
#include "platform/UserFolders.h"

namespace stilbrook {
namespace {

class UserFoldersTest : public ::testing::Test {
protected:
    // Must come first, since the HOME guard below is initialized from its path.
    test::TempDir home_;
    test::ScopedEnv homeVar_{"HOME", home_.Path()};
    test::ScopedEnv dataVar_{"XDG_DATA_HOME", std::nullopt};
    test::ScopedEnv configVar_{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(UserFoldersTest, HomeFolderIsHomeWithoutTrailingSlash) {
    test::ScopedEnv slashed("HOME", home_.Path() + "/");
    EXPECT_EQ(HomeFolder(), home_.Path());
}

TEST_F(UserFoldersTest, ProductDataFolderDefaultsBelowLocalShareAndIsCreated) {
    const std::string folder = ProductDataFolder("Stilbrook");
    EXPECT_EQ(folder, home_.File(".local/share/Stilbrook/"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A second call finds the folder already there and must succeed with the same answer.
    EXPECT_EQ(ProductDataFolder("Stilbrook"), folder);
}

TEST_F(UserFoldersTest, ProductDataFolderFollowsXdgDataHomeAndCreatesNestedFolders) {
    test::ScopedEnv data("XDG_DATA_HOME", home_.File("a/b/c"));
    const std::string folder = ProductDataFolder("Veltrane/Stilbrook");
    EXPECT_EQ(folder, home_.File("a/b/c/Veltrane/Stilbrook/"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// A relative path would depend on the current directory, so the default is used instead.
TEST_F(UserFoldersTest, RelativeXdgDataHomeIsIgnored) {
    test::ScopedEnv data("XDG_DATA_HOME", "relative/dir");
    EXPECT_EQ(ProductDataFolder("Stilbrook"), home_.File(".local/share/Stilbrook/"));
}

// No folder can be made below a regular file. The message must quote the full path that was
// wanted, trailing slash included.
TEST_F(UserFoldersTest, ProductDataFolderThatCannotBeCreatedRaisesCannotCreate) {
    test::WriteBytes(home_.File("plain-file"), "not a folder");
    test::ScopedEnv data("XDG_DATA_HOME", home_.File("plain-file/below"));
    const std::string expected = home_.File("plain-file/below/Stilbrook/");
    try {
        ProductDataFolder("Stilbrook");
        FAIL() << "a folder below a regular file was reported as created";
    } catch (const EStilbrook& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create \"" + expected + "\"");
    }
}

TEST_F(UserFoldersTest, DocumentsFolderWithoutUserDirsIsHomeDocuments) {
    EXPECT_EQ(DocumentsFolder(), home_.File("Documents/Stilbrook/"));
    EXPECT_FALSE(std::filesystem::exists(home_.File("Documents")));
}

// The HOME variable inside the entry is expanded, and a slash at its end is not doubled. A
// relative or commented-out entry counts as absent and leads to the default.
TEST_F(UserFoldersTest, DocumentsFolderComesFromUserDirs) {
    struct Case {
        std::string line;
        std::string expected;
    };
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", home_.File("Dokumente/Stilbrook/")},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs/\"", "/srv/docs/Stilbrook/"},
        {"XDG_DOCUMENTS_DIR=\"relative\"", home_.File("Documents/Stilbrook/")},
        {"# XDG_DOCUMENTS_DIR=\"/commented/out\"", home_.File("Documents/Stilbrook/")},
    };
    std::filesystem::create_directories(home_.File(".config"));
    for (const Case& c : cases) {
        // The file is rewritten for each case, so the folder must be looked up anew on every call.
        test::WriteBytes(home_.File(".config/user-dirs.dirs"),
                         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + c.line + "\n");
        EXPECT_EQ(DocumentsFolder(), c.expected) << c.line;
    }
}

TEST_F(UserFoldersTest, DocumentsFolderReadsUserDirsFromXdgConfigHome) {
    test::ScopedEnv config("XDG_CONFIG_HOME", home_.File("cfg"));
    std::filesystem::create_directories(home_.File("cfg"));
    test::WriteBytes(home_.File("cfg/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ(DocumentsFolder(), home_.File("Papers/Stilbrook/"));
    // Unlike the documents and data folders, this path has no trailing slash.
    EXPECT_EQ(ConfigFolder(), home_.File("cfg"));
}

}  // namespace
}  // namespace stilbrook
