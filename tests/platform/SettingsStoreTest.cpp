/*
 * Exercises a registry-like store of keys, subkeys and named values that lives in one settings
 * file. Key paths are separated by backslashes, and a key may hold both values and further keys.
 * Store objects on the same path share nothing but that file, so several tests write through one
 * and read through another, and one does so from two processes. The fixture gives each test its
 * own path, which starts out without a file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileBytes.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "platform/SettingsStore.h"

namespace stilbrook {
namespace {

using Strings = std::vector<std::string>;
constexpr const char* kKey = "Software\\Veltrane\\Stilbrook";

class SettingsStoreTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    std::string path_ = dir_.File("Veltrane/settings.ini");
    // Declared last because it needs path_, which in turn needs dir_.
    TSettingsStore store_{path_};
};

// Each value would break a naive line-based format: embedded line ends, backslash sequences, outer
// blanks, or text that looks like a header, a comment or a percent escape.
TEST_F(SettingsStoreTest, AwkwardValuesRoundTripExactly) {
    const Strings values = {
        "line one\nline two\r\nline three\r",
        "C:\\Data\\new\\table",
        "a=b==c",
        "   leading and trailing   ",
        "%41 percent%",
        "[Not\\A\\Key]",
        "; not a comment",
        "",
        "tab\there \x01\x7F \xC3\xA4\xE2\x82\xAC",
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        store_.WriteString(kKey, "Value" + std::to_string(i), values[i]);
    }
    // A second store on the same path shows that the values survive in the file and not just in
    // the first object.
    TSettingsStore other(path_);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(other.ReadString(kKey, "Value" + std::to_string(i)), values[i]) << i;
    }
}

// Names need the same care as values: an equals sign, a leading bracket or semicolon, and outer
// blanks must all survive. The empty name is valid too, and it keeps its place in the list.
TEST_F(SettingsStoreTest, AwkwardNamesRoundTrip) {
    const Strings names = {"a=b", "[x]", ";semi", "%", "back\\slash", "", " spaced "};
    for (const std::string& name : names) {
        store_.WriteString(kKey, name, "v:" + name);
    }
    EXPECT_EQ(store_.GetValueNames(kKey), names);
    for (const std::string& name : names) {
        EXPECT_EQ(store_.ReadString(kKey, name), "v:" + name);
    }
}

// The first spelling wins. Writing LASTSESSION later changes the value of LastSession but neither
// renames it nor adds a second entry, and the differently spelled key path creates no second key.
TEST_F(SettingsStoreTest, KeyPathsAndValueNamesMatchIgnoringCase) {
    store_.WriteString(kKey, "LastSession", "one.ini");
    EXPECT_EQ(store_.ReadString("software\\VELTRANE\\stilbrook", "lastsession"), "one.ini");
    EXPECT_TRUE(store_.KeyExists("SOFTWARE\\veltrane"));
    EXPECT_TRUE(store_.ValueExists(kKey, "LASTSESSION"));
    store_.WriteString("SOFTWARE\\Veltrane\\STILBROOK", "LASTSESSION", "two.ini");
    EXPECT_EQ(store_.GetValueNames(kKey), Strings{"LastSession"});
    EXPECT_EQ(store_.ReadString(kKey, "LastSession"), "two.ini");
    EXPECT_EQ(store_.GetKeyNames("Software\\Veltrane"), Strings{"Stilbrook"});
}

TEST_F(SettingsStoreTest, MissingThingsReadAsAbsent) {
    EXPECT_FALSE(store_.KeyExists(kKey));
    EXPECT_EQ(store_.ReadString(kKey, "x"), std::nullopt);
    EXPECT_EQ(store_.ReadInteger(kKey, "x"), std::nullopt);
    EXPECT_TRUE(store_.GetKeyNames(kKey).empty());
    EXPECT_TRUE(store_.GetValueNames(kKey).empty());
    // Looking things up must not create the settings file.
    EXPECT_FALSE(std::filesystem::exists(path_));
}

// A number can be read back as text, but text is a number only as a whole: 12 apples gives no
// integer rather than 12.
TEST_F(SettingsStoreTest, IntegersAreStoredAsDecimalText) {
    store_.WriteInteger(kKey, "Width", -1200);
    store_.WriteString(kKey, "Text", "12 apples");
    EXPECT_EQ(store_.ReadInteger(kKey, "Width"), -1200);
    EXPECT_EQ(store_.ReadString(kKey, "Width"), "-1200");
    EXPECT_EQ(store_.ReadInteger(kKey, "Text"), std::nullopt);
}

// Creating Recent also creates each key above it. Another is listed after Other, which shows
// creation order and not alphabetical order, and the empty path lists the topmost keys.
TEST_F(SettingsStoreTest, KeysListInCreationOrderAndCreateKeyMakesParents) {
    store_.CreateKey("Software\\Veltrane\\Stilbrook\\Sessions\\Recent");
    store_.CreateKey("Software\\Veltrane\\Other");
    store_.CreateKey("Software\\Veltrane\\Another");
    EXPECT_TRUE(store_.KeyExists("Software\\Veltrane\\Stilbrook\\Sessions"));
    EXPECT_EQ(store_.GetKeyNames("Software\\Veltrane"), (Strings{"Stilbrook", "Other", "Another"}));
    EXPECT_EQ(store_.GetKeyNames(""), Strings{"Software"});
}

// StilbrookX starts with the deleted key's full path but is a sibling. Deletion must therefore
// match up to a backslash or the end of the path, not just a prefix.
TEST_F(SettingsStoreTest, DeleteKeyRemovesSubKeysButNotSiblings) {
    store_.WriteString(kKey, "a", "1");
    store_.WriteString("Software\\Veltrane\\Stilbrook\\Grid", "b", "2");
    store_.WriteString("Software\\Veltrane\\StilbrookX", "c", "3");
    store_.DeleteKey("software\\veltrane\\STILBROOK");
    EXPECT_FALSE(store_.KeyExists(kKey));
    EXPECT_FALSE(store_.KeyExists("Software\\Veltrane\\Stilbrook\\Grid"));
    EXPECT_EQ(store_.ReadString("Software\\Veltrane\\StilbrookX", "c"), "3");
    EXPECT_EQ(store_.GetKeyNames("Software\\Veltrane"), Strings{"StilbrookX"});
}

// Writing to first updates First where it stands, so it stays ahead of Third.
TEST_F(SettingsStoreTest, DeleteValueAndValueOrder) {
    store_.WriteString(kKey, "First", "1");
    store_.WriteString(kKey, "Second", "2");
    store_.WriteString(kKey, "Third", "3");
    store_.WriteString(kKey, "first", "changed");
    store_.DeleteValue(kKey, "SECOND");
    EXPECT_EQ(store_.GetValueNames(kKey), (Strings{"First", "Third"}));
    EXPECT_FALSE(store_.ValueExists(kKey, "Second"));
    EXPECT_EQ(store_.ReadString(kKey, "First"), "changed");
}

TEST_F(SettingsStoreTest, FileIsPrivateAndNoTemporaryFilesStayBehind) {
    // With this mask a file created with the usual mode 0666 would end up as 0644, readable by
    // everyone. The expected 0600 therefore has to come from the store itself.
    mode_t previousMask = ::umask(022);
    store_.WriteString(kKey, "Password", "secret");
    // The second write covers replacing an existing file, where permissions could change or a
    // temporary file could be left over.
    store_.WriteString(kKey, "Password", "other");
    ::umask(previousMask);
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    Strings entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File("Veltrane"))) {
        entries.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order. The lock file is expected to remain next to the
    // settings.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (Strings{"settings.ini", "settings.ini.lock"}));
}

// Both stores exist before the first write, so a copy cached at construction or after an earlier
// read would show up as an outdated value.
TEST_F(SettingsStoreTest, FileIsReadAfreshByEveryOperation) {
    TSettingsStore other(path_);
    store_.WriteString(kKey, "Shared", "from first");
    EXPECT_EQ(other.ReadString(kKey, "Shared"), "from first");
    other.WriteString(kKey, "Shared", "from second");
    EXPECT_EQ(store_.ReadString(kKey, "Shared"), "from second");
}

// Every write changes a file that the other process is changing too. If two writers started from
// the same contents, the later one would drop the earlier one's value, so each change must be
// completed under mutual exclusion.
TEST_F(SettingsStoreTest, ConcurrentWritersFromTwoProcessesLoseNothing) {
    constexpr int kWrites = 40;
    store_.CreateKey(kKey);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Both processes run the code from here on; the prefix keeps their value names apart.
    const std::string prefix = child == 0 ? "child" : "parent";
    TSettingsStore writer(path_);
    for (int i = 0; i < kWrites; ++i) {
        writer.WriteInteger(kKey, prefix + std::to_string(i), i);
    }
    // The child leaves through _exit so that it runs no destructors and no further tests; the
    // temporary folder is still in use by the parent.
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Two times 40 writes give 80 names. Only the count is checked, since the order depends on how
    // the processes interleave.
    EXPECT_EQ(store_.GetValueNames(kKey).size(), 2u * kWrites);
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(store_.ReadInteger(kKey, "child" + std::to_string(i)), i);
        EXPECT_EQ(store_.ReadInteger(kKey, "parent" + std::to_string(i)), i);
    }
}

TEST(SettingsStoreDefaultPathTest, FollowsXdgConfigHome) {
    test::TempDir home;
    // HOME points into the temporary folder so that the fallback path cannot reach the real user's
    // settings.
    test::ScopedEnv homeVar("HOME", home.Path());
    {
        test::ScopedEnv config("XDG_CONFIG_HOME", home.File("cfg"));
        EXPECT_EQ(TSettingsStore::DefaultFilePath(), home.File("cfg/Veltrane/settings.ini"));
        TSettingsStore store;
        store.WriteString(kKey, "x", "y");
        EXPECT_TRUE(std::filesystem::is_regular_file(home.File("cfg/Veltrane/settings.ini")));
    }
    test::ScopedEnv unset("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(TSettingsStore::DefaultFilePath(), home.File(".config/Veltrane/settings.ini"));
    EXPECT_EQ(TSettingsStore().FilePath(), home.File(".config/Veltrane/settings.ini"));
}

}  // namespace
}  // namespace stilbrook
