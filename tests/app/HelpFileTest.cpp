/*
 * Builds small folder trees in a temporary directory and checks which help folder is chosen for a
 * program path. A folder counts only if it holds index.html. The one beside the program comes
 * first, then share/stilbrook/help next to the program's own folder, and if neither has the page
 * the folder beside the program is returned all the same.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/HelpFile.h"
#include "support/TempDir.h"

namespace stilbrook {
namespace {

namespace fs = std::filesystem;

void WriteContents(const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "index.html") << "<html></html>\n";
}

TEST(HelpFileTest, PagesBesideTheProgramAreFoundInTheBuildTree) {
    test::TempDir dir;
    // Only the path of the program is made up here; no such file is created, so the lookup must
    // not need one.
    const fs::path program = fs::path(dir.Path()) / "build" / "src" / "stilbrook";
    WriteContents(program.parent_path() / "help");
    EXPECT_EQ(THelpFile::Folder(program), program.parent_path() / "help");
}

TEST(HelpFileTest, AnInstalledProgramFindsThePagesUnderShare) {
    test::TempDir dir;
    const fs::path root(dir.Path());
    const fs::path program = root / "usr" / "bin" / "stilbrook";
    WriteContents(root / "usr" / "share" / "stilbrook" / "help");
    EXPECT_EQ(THelpFile::Folder(program), root / "usr" / "share" / "stilbrook" / "help");
}

TEST(HelpFileTest, PagesBesideTheProgramWinOverInstalledOnes) {
    test::TempDir dir;
    const fs::path root(dir.Path());
    const fs::path program = root / "bin" / "stilbrook";
    // Both places get a contents page, so only the order of the search decides.
    WriteContents(root / "bin" / "help");
    WriteContents(root / "share" / "stilbrook" / "help");
    EXPECT_EQ(THelpFile::Folder(program), root / "bin" / "help");
}

TEST(HelpFileTest, WithoutPagesTheFolderBesideTheProgramIsNamed) {
    test::TempDir dir;
    const fs::path root(dir.Path());
    const fs::path program = root / "usr" / "bin" / "stilbrook";
    // A folder without the contents page is no help.
    fs::create_directories(root / "usr" / "share" / "stilbrook" / "help");
    EXPECT_EQ(THelpFile::Folder(program), root / "usr" / "bin" / "help");
}

}  // namespace
}  // namespace stilbrook
