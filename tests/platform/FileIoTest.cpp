/*
 * Tests that files and folders created through the helpers are open to their owner alone, while
 * those that already exist keep their permissions. Each test first sets a known umask and works in
 * a temporary folder, then reads the modes back from the file system. Failures are reported
 * without exceptions, as a null file pointer or through an error code.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "FileBytes.h"
#include "platform/FileIo.h"
#include "support/TempDir.h"

namespace stilbrook {
namespace {

namespace fs = std::filesystem;

/// The usual umask of a login (022) for the life of the object, so that
/// what the code asks for, not the test runner's umask, decides the modes.
class UsualUmask {
public:
    // Setting the mask is the way to read the old one, so both happen in this call. The mask
    // belongs to the whole process, which is why the destructor puts it back.
    UsualUmask() : saved_(::umask(022)) {}
    ~UsualUmask() { ::umask(saved_); }

private:
    mode_t saved_;
};

fs::perms Mode(const std::string& path) { return fs::status(path).permissions(); }

TEST(FileIoTest, OwnerOnlyFilesAreCreated0600AndExistingOnesKeepTheirMode) {
    UsualUmask umask;
    test::TempDir dir;
    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "truncate");
        std::string path = dir.File(append ? "a.csv" : "t.csv");
        // The first round creates the file and the second opens the existing one. Truncating
        // therefore leaves "two\n", while appending leaves both lines.
        for (const char* text : {"one\n", "two\n"}) {
            std::FILE* file = OpenOwnerOnlyFile(path, append);
            ASSERT_NE(file, nullptr);
            std::fputs(text, file);
            std::fclose(file);
        }
        EXPECT_EQ(test::ReadBytes(path), append ? "one\ntwo\n" : "two\n");
        EXPECT_EQ(Mode(path), fs::perms::owner_read | fs::perms::owner_write);
    }
    std::string shared = dir.File("shared.log");
    test::WriteBytes(shared, "");
    // Read access for the group sets this mode apart from 0600, so a helper that reset the mode on
    // opening would be noticed.
    fs::permissions(shared, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::fclose(OpenOwnerOnlyFile(shared, true));
    EXPECT_EQ(Mode(shared), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "a file the user made keeps the mode the user gave it";
    // The missing folder is not created, and the failure comes back as a null pointer.
    EXPECT_EQ(OpenOwnerOnlyFile(dir.File("missing/x.csv"), false), nullptr);
}

TEST(FileIoTest, OwnerOnlyFoldersAreCreated0700AndExistingOnesKeepTheirMode) {
    UsualUmask umask;
    test::TempDir dir;
    std::error_code error;
    CreateOwnerOnlyFolders(dir.File("a/b/c"), error);
    EXPECT_FALSE(error) << error.message();
    // The folders in between must be private as well, not just the last one.
    for (const char* folder : {"a", "a/b", "a/b/c"}) EXPECT_EQ(Mode(dir.File(folder)), fs::perms::owner_all) << folder;
    EXPECT_EQ(Mode(dir.Path()), fs::perms::owner_all) << "made by mkdtemp";
    fs::create_directory(dir.File("open"));
    fs::permissions(dir.File("open"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // The path ends in a slash, which must still create "inner" and report no error. Its existing
    // parent keeps the group's access.
    CreateOwnerOnlyFolders(dir.File("open/inner/"), error);
    EXPECT_FALSE(error);
    EXPECT_EQ(Mode(dir.File("open")), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(Mode(dir.File("open/inner")), fs::perms::owner_all);

    test::WriteBytes(dir.File("file"), "");
    // A plain file at the path does not pass for an existing folder, and neither does one further
    // up the path. Both give the same error code.
    CreateOwnerOnlyFolders(dir.File("file"), error);
    EXPECT_EQ(error, std::errc::not_a_directory);
    CreateOwnerOnlyFolders(dir.File("file/below"), error);
    EXPECT_EQ(error, std::errc::not_a_directory);
}

}  // namespace
}  // namespace stilbrook
