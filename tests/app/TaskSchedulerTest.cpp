/*
 * Checks how scheduled tasks are kept as marked lines in a crontab that also holds other people's
 * lines. A task is written as its schedule, a /bin/sh command and a closing marker with its name,
 * and the scheduler finds it again by that marker to list, change, delete or run it. One fixture
 * points the scheduler at a private file through an environment variable; another goes through a
 * shell script that plays the crontab program. Further tests take single pieces alone: names,
 * lines, the choice of crontab and the file behind it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/CrontabFile.h"
#include "app/ScheduledTask.h"
#include "app/TaskScheduler.h"
#include "app/UserCrontab.h"
#include "platform/Exceptions.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/ScopedEnv.h"

namespace stilbrook {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The owner needs the execute bit, because TUserCrontab starts this file as a program.
void WriteProgram(const std::string& path, const std::string& text) {
    WriteText(path, text);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

/// Lines of somebody else's that every change must leave exactly as they are.
const std::string kForeign =
    "# m h dom mon dow command\n"
    "MAILTO=me@example.test\n"
    "*/5 * * * * /usr/bin/backup --fast  # mine, not the program's\n"
    "# 0 3 * * * /bin/sh '/old.sh' # stilbrook-task:commented\n"
    "\n"
    "@reboot /usr/bin/thing # stilbrook-task:bad name\n";

// Keeps the lines in which no task name is found, so the text before and after a change can be
// compared. getline drops the line ends; the tests that compare the whole crontab cover those.
std::vector<std::string> ForeignLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!TScheduledTask::MarkedName(line)) lines.push_back(line);
    }
    return lines;
}

TScheduledTask Task(const std::string& name, const std::string& schedule, const std::string& script) {
    TScheduledTask task;
    task.Name = name;
    task.Schedule = TCronSchedule::Parse(schedule);
    task.ScriptPath = script;
    return task;
}

class TaskSchedulerTest : public ::testing::Test {
protected:
    TaskSchedulerTest()
        : crontabFile_(dirs_.File("crontab")), crontabEnv_(TCrontab::kFileVariable, crontabFile_) {
        // Two of these lines only look like tasks: one is commented out, and the other has a blank
        // in its name.
        WriteText(crontabFile_, kForeign);
        // The quote, the blanks and the dollar sign in the folder's name make every script path
        // below depend on correct quoting.
        folder_ = dirs_.File("jobs it's $x");
        std::filesystem::create_directories(folder_);
    }

    std::string Crontab() const { return ReadText(crontabFile_); }

    // Members are built in the order declared here: the folder first, then the file name inside
    // it, then the variable that holds that name. They go in reverse, so the variable is restored
    // before the folder disappears.
    test::IsolatedUserDirs dirs_;
    std::string crontabFile_;
    test::ScopedEnv crontabEnv_;
    std::string folder_;
};

TEST_F(TaskSchedulerTest, ListsOnlyMarkedLinesAndLeavesOthersAlone) {
    // Built without a crontab of its own, so it uses the file that the fixture named in the
    // environment.
    TTaskScheduler scheduler;
    EXPECT_TRUE(scheduler.List().empty());
    scheduler.Create(Task("nightly", "30 2 * * *", folder_ + "/nightly.sh"));
    scheduler.Create(Task("hourly-orders", "@hourly", folder_ + "/orders.sh"));

    EXPECT_EQ(ForeignLines(Crontab()), ForeignLines(kForeign));
    auto tasks = scheduler.List();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].Name, "nightly");
    EXPECT_EQ(tasks[0].Schedule.Text(), "30 2 * * *");
    EXPECT_EQ(tasks[0].ScriptPath, folder_ + "/nightly.sh");
    EXPECT_EQ(tasks[1].Name, "hourly-orders");
    EXPECT_EQ(tasks[1].Schedule.Text(), "@hourly");
    // New lines go to the end in the order of creation, with nothing changed above them. The quote
    // in the folder's name appears as '\'' and the dollar sign needs no escape inside single
    // quotes.
    EXPECT_EQ(Crontab(), kForeign + "30 2 * * * /bin/sh '" + dirs_.File("jobs it'\\''s $x") +
                             "/nightly.sh' # stilbrook-task:nightly\n"
                             "@hourly /bin/sh '" + dirs_.File("jobs it'\\''s $x") +
                             "/orders.sh' # stilbrook-task:hourly-orders\n");
}

TEST_F(TaskSchedulerTest, ChangeKeepsThePlaceAndDeleteRemovesOnlyThatLine) {
    TTaskScheduler scheduler;
    scheduler.Create(Task("a", "@daily", folder_ + "/a.sh"));
    // Puts a foreign line between the two tasks, so the test can see whether a change or deletion
    // disturbs what lies between them.
    WriteText(crontabFile_, Crontab() + "15 * * * * /usr/bin/other\n");
    scheduler.Create(Task("b", "@weekly", folder_ + "/b.sh"));

    scheduler.Change("a", Task("renamed", "0 6 * * mon-fri", folder_ + "/c.sh"));
    auto tasks = scheduler.List();
    ASSERT_EQ(tasks.size(), 2u);
    // The new name, schedule and path still come before "b", so the line was replaced where it
    // stood and not removed and appended.
    EXPECT_EQ(tasks[0].Name, "renamed");
    EXPECT_EQ(tasks[0].Schedule.Text(), "0 6 * * mon-fri");
    EXPECT_EQ(tasks[0].ScriptPath, folder_ + "/c.sh");
    EXPECT_EQ(tasks[1].Name, "b");

    scheduler.Delete("renamed");
    ASSERT_EQ(scheduler.List().size(), 1u);
    EXPECT_EQ(scheduler.List()[0].Name, "b");
    scheduler.Delete("b");
    EXPECT_EQ(Crontab(), kForeign + "15 * * * * /usr/bin/other\n");
}

TEST_F(TaskSchedulerTest, RefusesWhatWouldBreakTheCrontab) {
    TTaskScheduler scheduler;
    scheduler.Create(Task("a", "@daily", folder_ + "/a.sh"));
    scheduler.Create(Task("b", "@daily", folder_ + "/b.sh"));
    // Compared at the end, to show that none of the refused calls wrote anything.
    std::string before = Crontab();

    EXPECT_THROW(scheduler.Create(Task("a", "@daily", folder_ + "/x.sh")), EStilbrook);
    // Renaming to a name already taken would leave two lines with the same marker, and the name
    // could no longer tell them apart.
    EXPECT_THROW(scheduler.Change("a", Task("b", "@daily", folder_ + "/x.sh")), EStilbrook);
    EXPECT_THROW(scheduler.Change("missing", Task("m", "@daily", folder_ + "/x.sh")), EStilbrook);
    EXPECT_THROW(scheduler.Delete("missing"), EStilbrook);
    EXPECT_THROW(scheduler.Delete("commented"), EStilbrook) << "a line commented out is not ours";
    EXPECT_THROW(scheduler.Create(Task("c;rm", "@daily", folder_ + "/x.sh")), EStilbrook);
    // cron turns a bare percent sign in a command into a line end, and shell quotes do not prevent
    // that, so such a path is refused.
    EXPECT_THROW(scheduler.Create(Task("c", "@daily", folder_ + "/50%.sh")), EStilbrook);
    // A crontab entry is one line, so a line feed in the path would cut the entry in two.
    EXPECT_THROW(scheduler.Create(Task("c", "@daily", folder_ + "/two\nlines.sh")), EStilbrook);
    EXPECT_EQ(Crontab(), before);
}

TEST_F(TaskSchedulerTest, RelativeScriptPathsAreMadeFull) {
    TTaskScheduler scheduler;
    scheduler.Create(Task("rel", "@daily", "jobs/../daily.sh"));
    // "jobs/.." cancels out, so the stored path is normalised as well as absolute. cron does not
    // start jobs in the folder where the task was created.
    EXPECT_EQ(scheduler.Find("rel").ScriptPath,
              (std::filesystem::current_path() / "daily.sh").string());
}

TEST_F(TaskSchedulerTest, RunNowStartsTheScriptWithShInTheBackground) {
    std::string script = folder_ + "/run me.sh";
    std::string mark = folder_ + "/ran";
    // The script inherits this variable, so it must be set before RunNow. It writes $0, the path
    // it was started with, to the file named there.
    test::ScopedEnv out("RUN_NOW_OUT", mark);
    // No execute bit: the task runs the script through /bin/sh.
    WriteText(script, "printf '%s' \"$0\" > \"$RUN_NOW_OUT\"\n");
    TTaskScheduler scheduler;
    scheduler.Create(Task("now", "@monthly", script));

    pid_t pid = scheduler.RunNow("now");
    ASSERT_GT(pid, 0);
    int status = 0;
    // RunNow returns without waiting, so the test waits for its child here; otherwise the mark
    // might be read before it is written.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadText(mark), script);

    EXPECT_THROW(scheduler.RunNow("missing"), EStilbrook);
    std::filesystem::remove(script);
    // A script that has gone is noticed before anything starts, so the caller gets an exception
    // and not a process id.
    EXPECT_THROW(scheduler.RunNow("now"), EStilbrook);
}

TEST_F(TaskSchedulerTest, TheLineRunsTheScriptAsCronWould) {
    // If the quoting failed, the shell would expand $HOME or run id, and the script would not be
    // found under this name.
    std::string script = folder_ + "/it's $HOME `id`.sh";
    WriteText(script, "printf ok > \"$OUT\"\n");
    TScheduledTask task = Task("cron", "@daily", script);
    std::string line = task.ToCrontabLine();
    // "@daily" is a single word, so the command starts after the first blank; a schedule of five
    // fields would need more cut off. The marker stays in the command, where the shell takes it as
    // a comment.
    std::string command = line.substr(line.find(' ') + 1);
    std::string out = dirs_.File("out");
    test::ProcessResult result = test::RunProcess("/bin/sh", {"-c", command}, {{"OUT", out}});
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(ReadText(out), "ok");
}

TEST(ScheduledTaskTest, NamesAreWordsWithoutShellOrCronCharacters) {
    for (const char* good : {"a", "Nightly_Orders-2.v1", "0"}) {
        EXPECT_TRUE(TScheduledTask::IsValidName(good)) << good;
    }
    // The last name has 65 characters, one more than allowed; 64 are accepted below.
    for (const std::string& bad : std::vector<std::string>{"", "a b", "a;b", "a\nb", "x$y", "a%b", "a#b", "a'b", "caf\xc3\xa9",
                                  std::string(65, 'n')}) {
        EXPECT_FALSE(TScheduledTask::IsValidName(bad)) << bad;
    }
    EXPECT_TRUE(TScheduledTask::IsValidName(std::string(64, 'n')));
}

TEST(ScheduledTaskTest, ForAScriptIsDailyAndNamedAfterIt) {
    TScheduledTask task = TScheduledTask::ForScript("/jobs/daily orders$.sh");
    // The folder and the extension go, and each character not allowed in a name becomes a hyphen:
    // the blank and the dollar sign in "daily orders$" give "daily-orders-".
    EXPECT_EQ(task.Name, "daily-orders-");
    EXPECT_EQ(task.Schedule.Text(), "@daily");
    EXPECT_EQ(task.ScriptPath, "/jobs/daily orders$.sh");
    // The replacement goes by bytes: the last letter takes two bytes in UTF-8, hence two hyphens.
    EXPECT_EQ(TScheduledTask::ForScript("/jobs/caf\xc3\xa9.sh").Name, "caf--");
    // Eighty characters are cut to 64, the longest valid name.
    EXPECT_EQ(TScheduledTask::ForScript("/jobs/" + std::string(80, 'x') + ".sh").Name, std::string(64, 'x'));
    EXPECT_EQ(TScheduledTask::ForScript("rel/x.sh").ScriptPath,
              (std::filesystem::current_path() / "rel/x.sh").string());
}

TEST(ScheduledTaskTest, LinesReadBackOrAreLeftAsForeign) {
    TScheduledTask task = Task("t", "0 1 * * *", "/jobs/a 'b'.sh");
    EXPECT_EQ(task.ToCrontabLine(), "0 1 * * * /bin/sh '/jobs/a '\\''b'\\''.sh' # stilbrook-task:t");
    auto back = TScheduledTask::FromCrontabLine(task.ToCrontabLine());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ScriptPath, "/jobs/a 'b'.sh");

    // In turn these have no marker, are commented out, carry an invalid name, lack the blank after
    // the hash sign, or are no entry at all.
    for (const char* foreign : {"0 1 * * * /bin/sh '/x.sh'", "# 0 1 * * * /bin/sh '/x.sh' # stilbrook-task:t",
                                "0 1 * * * /bin/sh '/x.sh' # stilbrook-task:bad;name",
                                "0 1 * * * /bin/sh '/x.sh' #stilbrook-task:t", "MAILTO=x"}) {
        EXPECT_FALSE(TScheduledTask::MarkedName(foreign)) << foreign;
    }
    // MarkedName looks at the marker alone, while FromCrontabLine must also understand the
    // command, so the two disagree on this line.
    EXPECT_EQ(TScheduledTask::MarkedName("0 1 * * * edited by hand # stilbrook-task:t"), "t");
    EXPECT_FALSE(TScheduledTask::FromCrontabLine("0 1 * * * edited by hand # stilbrook-task:t"))
        << "still ours to delete, but nothing to list";
}

TEST(CrontabTest, WithoutTheVariableTheUsersCrontabIsUsed) {
    // The three settings of the same variable are undone in reverse order at the end, which brings
    // back the value from before the test.
    test::ScopedEnv unset(TCrontab::kFileVariable, std::nullopt);
    EXPECT_NE(dynamic_cast<TUserCrontab*>(TCrontab::ForCurrentUser().get()), nullptr);
    // An empty value counts as not set, rather than as a file without a name.
    test::ScopedEnv empty(TCrontab::kFileVariable, "");
    EXPECT_NE(dynamic_cast<TUserCrontab*>(TCrontab::ForCurrentUser().get()), nullptr);
    test::ScopedEnv set(TCrontab::kFileVariable, "/tmp/private-crontab");
    auto crontab = TCrontab::ForCurrentUser();
    // Only borrows the pointer; crontab must stay alive while file is used.
    auto* file = dynamic_cast<TCrontabFile*>(crontab.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->FileName(), "/tmp/private-crontab");
}

/// The `crontab` program's side, played by a stand-in that keeps its table
/// in a file of the test: never the machine's crontab.
class UserCrontabTest : public ::testing::Test {
protected:
    // The script finds its table through this variable. With -l it prints the table, or fails with
    // "no crontab for" when there is none; otherwise it installs the file named in its first
    // argument, unless a line starts with "bad".
    UserCrontabTest() : storeEnv_("STAND_IN_CRONTAB", dirs_.File("table")) {
        // The blank in the name shows that the program's path is passed on whole and not split
        // into words.
        program_ = dirs_.File("crontab stand-in");
        WriteProgram(program_,
                     "#!/bin/sh\n"
                     "if [ \"$1\" = -l ]; then\n"
                     "  [ -f \"$STAND_IN_CRONTAB\" ] || { echo 'no crontab for tester' >&2; exit 1; }\n"
                     "  exec cat \"$STAND_IN_CRONTAB\"\n"
                     "fi\n"
                     "grep -q '^bad' \"$1\" && { echo \"errors in crontab file, can't install.\" >&2; exit 1; }\n"
                     "cp \"$1\" \"$STAND_IN_CRONTAB\"\n");
    }

    test::IsolatedUserDirs dirs_;
    test::ScopedEnv storeEnv_;
    std::string program_;
};

TEST_F(UserCrontabTest, ReadsAndInstallsThroughTheProgram) {
    TUserCrontab crontab(program_);
    // The script exits with 1 here, so Read has to tell this complaint from real failures such as
    // the "permission denied" further down.
    EXPECT_EQ(crontab.Read(), "") << "no crontab yet is an empty one";
    crontab.Write("MAILTO=x\n");
    EXPECT_EQ(crontab.Read(), "MAILTO=x\n");

    // Uses the same program and so the same table, which is why the new task follows the MAILTO
    // line.
    TTaskScheduler scheduler(std::make_unique<TUserCrontab>(program_));
    scheduler.Create(Task("t", "@daily", "/jobs/t.sh"));
    EXPECT_EQ(ReadText(dirs_.File("table")), "MAILTO=x\n@daily /bin/sh '/jobs/t.sh' # stilbrook-task:t\n");
}

TEST_F(UserCrontabTest, RefusalsCarryTheProgramsComplaint) {
    TUserCrontab crontab(program_);
    try {
        crontab.Write("bad line\n");
        ADD_FAILURE() << "no exception";
    } catch (const EStilbrook& e) {
        EXPECT_EQ(std::string(e.what()), program_ + ": errors in crontab file, can't install.");
    }
    // Replaces the program behind the existing object, so the next Read meets a failure that does
    // not mean an empty crontab.
    WriteProgram(program_, "#!/bin/sh\necho 'permission denied' >&2\nexit 1\n");
    EXPECT_THROW(crontab.Read(), EStilbrook);
    // A program that cannot be started must not pass for an empty crontab either, since a later
    // write would then replace the user's lines.
    EXPECT_THROW(TUserCrontab(dirs_.File("no such program")).Read(), EStilbrook);
}

TEST(CrontabFileTest, MissingFileIsEmptyAndWritesArePrivate) {
    test::TempDir dir;
    TCrontabFile file(dir.File("tab"));
    EXPECT_EQ(file.Read(), "");
    file.Write("@daily x\n");
    EXPECT_EQ(file.Read(), "@daily x\n");
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("tab").c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace stilbrook
