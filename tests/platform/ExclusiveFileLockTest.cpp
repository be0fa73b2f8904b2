/*
 * Tests a lock file that admits one holder at a time and records the holder's process id and a
 * name. Some tests take the lock twice within this process, and others fork a child to see what
 * happens when a holder is killed or starts another program. Pipes make the parent wait until the
 * child has reached the wanted state, so no test relies on sleeping. The lock is let go with its
 * object, and the file's text is emptied then.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ExclusiveFileLock.h"
#include "platform/UniqueFd.h"
#include "support/TempDir.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// A forked child, killed and reaped with the object whatever the test did.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() { Kill(); }
    // Two copies would both signal and wait for the same process id.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return pid_; }
    void Kill() {
        // Covers a failed fork as well as a child already reaped. Passing -1 to kill would signal
        // every process this user may signal.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Turns the destructor's call into a no-op after an explicit Kill, so an id that the
        // system has since reused is not signalled.
        pid_ = -1;
    }

private:
    pid_t pid_;
};

class ExclusiveFileLockTest : public ::testing::Test {
protected:
    /// A child that takes the lock and says so on a pipe ('1', or '0' when
    /// refused), then waits to be killed; returns once it has answered.
    std::unique_ptr<Child> ChildHolding(char& answer) {
        int ends[2];
        if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
        UniqueFd readEnd(ends[0]);
        UniqueFd writeEnd(ends[1]);
        pid_t pid = ::fork();
        // The child does not come back from this call, so it never runs the rest of the test.
        if (pid == 0) HoldInChild(writeEnd.Get());
        auto child = std::make_unique<Child>(pid);
        // The parent must close its own copy of the writing end. Otherwise a child that died
        // without answering would leave the read below waiting forever, instead of meeting the end
        // of the pipe and giving '?'.
        writeEnd.Close();
        if (::read(readEnd.Get(), &answer, 1) != 1) answer = '?';
        return child;
    }

    [[noreturn]] void HoldInChild(int answerFd) {
        // Declared outside the try block so that the lock lives on while the child waits.
        std::unique_ptr<TExclusiveFileLock> lock;
        try {
            lock = TExclusiveFileLock::TryTake(path_, "child");
        } catch (...) {
            // Answered as refused.
        }
        char taken = lock ? '1' : '0';
        // Leaves with _exit so that the child does not run exit handlers or flush buffers copied
        // from the test process.
        if (::write(answerFd, &taken, 1) != 1) ::_exit(2);
        // Held until the test kills this process.
        for (;;) ::pause();
    }

    test::TempDir dir_;
    // Must stay below dir_, since members are initialised in order and this one uses the folder.
    std::string path_ = dir_.File("target.lock");
};

TEST_F(ExclusiveFileLockTest, ASecondTakerIsRefusedAndLearnsTheHoldersPid) {
    auto first = TExclusiveFileLock::TryTake(path_, "first run");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(test::FileText(path_), std::to_string(::getpid()) + "\nfirst run\n");

    // A lock owned by the process as a whole would be granted again here.
    EXPECT_EQ(TExclusiveFileLock::TryTake(path_, "second run"), nullptr)
        << "another open file of the same process is refused too";
    EXPECT_EQ(TExclusiveFileLock::Holder(path_), ::getpid());
    EXPECT_EQ(test::FileText(path_), std::to_string(::getpid()) + "\nfirst run\n")
        << "a refused taker leaves the holder's name alone";
}

TEST_F(ExclusiveFileLockTest, TheLockGoesWithItsObject) {
    auto first = TExclusiveFileLock::TryTake(path_, "first run");
    ASSERT_NE(first, nullptr);
    // Destroying the object has to empty the file and free the lock, which the next three checks
    // look at in turn.
    first.reset();
    EXPECT_EQ(test::FileText(path_), "") << "a lock let go names nobody";
    EXPECT_EQ(TExclusiveFileLock::Holder(path_), 0);
    EXPECT_NE(TExclusiveFileLock::TryTake(path_, "second run"), nullptr);
}

TEST_F(ExclusiveFileLockTest, TheLockGoesWithAHolderThatIsKilled) {
    char answer = 0;
    auto child = ChildHolding(answer);
    ASSERT_EQ(answer, '1');
    EXPECT_EQ(TExclusiveFileLock::TryTake(path_, "parent"), nullptr);
    EXPECT_EQ(TExclusiveFileLock::Holder(path_), child->Pid());

    // Saved first, because Kill resets the child's stored id to -1.
    pid_t killed = child->Pid();
    child->Kill();
    // Kill has already waited for the child, so the system has closed its files by now and the
    // attempt does not race with its death.
    auto lock = TExclusiveFileLock::TryTake(path_, "parent");
    ASSERT_NE(lock, nullptr) << "no stale lock after a SIGKILL";
    EXPECT_EQ(TExclusiveFileLock::Holder(path_), ::getpid());
    EXPECT_NE(TExclusiveFileLock::Holder(path_), killed);
}

TEST_F(ExclusiveFileLockTest, AProgramTheHolderStartsDoesNotKeepTheLock) {
    auto lock = TExclusiveFileLock::TryTake(path_, "holder");
    ASSERT_NE(lock, nullptr);
    // The pipe closes in the child when its exec succeeds, so reading its end
    // of file tells that the program runs.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    // The fork copies the descriptors, the lock's included, so it is the later exec that has to
    // drop them.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Ends the ten-minute sleep when the test leaves, including through a failed assertion.
    Child sleeper(pid);
    writeEnd.Close();
    char ignored = 0;
    ASSERT_EQ(::read(readEnd.Get(), &ignored, 1), 0);
    // Let go while the other program still runs. A descriptor inherited across the exec could keep
    // the file locked, and the next attempt would be refused.
    lock.reset();
    EXPECT_NE(TExclusiveFileLock::TryTake(path_, "next"), nullptr) << "the running program does not hold it";
}

TEST_F(ExclusiveFileLockTest, AFileThatCannotBeOpenedRaisesWithItsName) {
    std::string path = dir_.File("missing/target.lock");
    // A missing folder is not created on the way, and the system's reason follows the quoted path.
    EXPECT_EQ(test::MessageOf([&] { TExclusiveFileLock::TryTake(path, "run"); }),
              "Cannot open \"" + path + "\": No such file or directory");
}

}  // namespace
}  // namespace stilbrook
