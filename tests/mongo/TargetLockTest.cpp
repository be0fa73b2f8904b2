/*
 * Takes locks on load targets within one process and checks which requests are refused, which ones
 * stand side by side, and what the lock file says. The fixture points XDG_DATA_HOME at a scratch
 * folder, and the lock files are looked for there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <unistd.h>

#include "mongo/TargetLock.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

class TargetLockTest : public ::testing::Test {
protected:
    // The holder and the refused request both live in this test process, so the expected pid is
    // its own.
    static std::string Busy(const std::string& what) {
        return what + " is being loaded by another run (process " + std::to_string(::getpid()) + ")";
    }

    // Must stay above dataVar_: members are built in declaration order and dataVar_ reads this
    // path. Destruction runs in reverse, so the folder outlasts the variable that names it.
    test::TempDir data_;
    test::ScopedEnv dataVar_{"XDG_DATA_HOME", data_.Path()};
};

TEST_F(TargetLockTest, TheSameCollectionOnTheSameServerIsRefusedWithTheHoldersPid) {
    // Two objects in one process have to conflict here, which POSIX record locks taken with fcntl
    // would not do.
    TTargetLock held({"db.example.com:27017", "warehouse", "orders"});
    EXPECT_EQ(test::MessageOf([] { TTargetLock({"db.example.com:27017", "warehouse", "orders"}); }),
              Busy("Collection \"warehouse.orders\" on db.example.com:27017"));
    // The host is compared without case, but the message repeats the spelling of the refused
    // request.
    EXPECT_EQ(test::MessageOf([] { TTargetLock({"DB.Example.COM:27017", "warehouse", "orders"}); }),
              Busy("Collection \"warehouse.orders\" on DB.Example.COM:27017"))
        << "host names ignore case";
    EXPECT_THROW(TTargetLock({"db.example.com:27017", "warehouse", "orders"}), ETargetBusy);
}

TEST_F(TargetLockTest, OtherCollectionsDatabasesAndServersAreLockedApart) {
    // The locks in this test are held together; a constructor that throws is what would fail it.
    TTargetLock held({"db.example.com:27017", "warehouse", "orders"});
    // MongoDB tells these names apart by case, so the locks do too.
    TTargetLock otherCase({"db.example.com:27017", "warehouse", "Orders"});
    TTargetLock otherCollection({"db.example.com:27017", "warehouse", "order"});
    TTargetLock otherDatabase({"db.example.com:27017", "Warehouse", "orders"});
    TTargetLock otherPort({"db.example.com:27018", "warehouse", "orders"});
    TTargetLock otherHost({"db2.example.com:27017", "warehouse", "orders"});
    // The names are joined so that no two targets make the same key.
    TTargetLock shifted({"db.example.com:27017", "warehouse.orders", ""});
    // One file for held and one for each of the six locks after it, counted while they are still
    // in force.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data_.File("Stilbrook/locks"))) {
        EXPECT_TRUE(std::regex_match(entry.path().filename().string(), std::regex("[0-9a-f]{64}\\.lock")))
            << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 7u);
}

TEST_F(TargetLockTest, TheLockGoesWithItsObjectAndItsFileNamesTheHolder) {
    TLoadTarget target{"localhost:27017", "warehouse", "orders"};
    std::string path = TTargetLock::PathOf(target);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), data_.File("Stilbrook/locks"));
    {
        TTargetLock held(target);
        EXPECT_EQ(test::FileText(path),
                  std::to_string(::getpid()) + "\nCollection \"warehouse.orders\" on localhost:27017\n");
    }
    // Succeeds only if the inner block released its lock. The braces matter: TTargetLock(target);
    // would declare a new variable called target.
    EXPECT_NO_THROW(TTargetLock{target});
}

}  // namespace
}  // namespace stilbrook
