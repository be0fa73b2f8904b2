// The real executable on a virtual X display (Xvfb), driven with xdotool as a
// newcomer would: log on with the offered logons, start the table wizard
// from the menu, take every proposal (embed no table) and convert the demo's
// customers table.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/ChildProcess.h"
#include "e2e/E2eServers.h"
#include "mongo/MongoLogonOption.h"
#include "base/LogonOption.h"
#include "sqlserver/MsSqlDBLogonOption.h"
#include "support/IsolatedUserDirs.h"
#include "support/ScopedEnv.h"

namespace stilbrook::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSqlPassword = "Smoke-Test-1";

/// A process started in the background and stopped by its id.
class BackgroundProcess {
public:
    explicit BackgroundProcess(const std::vector<std::string>& argv) : pid_(StartChildInBackground(argv)) {}
    ~BackgroundProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    /// Waits up to `limit` for the process to end; its exit status, or
    /// nothing when it is still running.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit) {
        for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

private:
    pid_t pid_;
};

/// An X server of its own on the first free display from :70.
class VirtualDisplay {
public:
    VirtualDisplay() {
        for (int number = 70; number < 130; ++number) {
            if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
            name_ = ":" + std::to_string(number);
            server_.emplace(std::vector<std::string>{"Xvfb", name_, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) std::this_thread::sleep_for(50ms);
            return;
        }
    }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::optional<BackgroundProcess> server_;
};

class GuiSmokeTest : public ::testing::Test {
protected:
    /// The window whose title matches `title` (a regular expression), once
    /// it is visible; empty after `limit`.
    static std::string AwaitWindow(const std::string& title, std::chrono::seconds limit = 20s) {
        for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
            TChildResult found = RunChildToEnd({"xdotool", "search", "--onlyvisible", "--name", title});
            if (found.ExitCode == 0 && !found.Stdout.empty()) return found.Stdout.substr(0, found.Stdout.find('\n'));
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    /// Gives the window the keyboard and types the keys into it.
    static void Keys(const std::string& window, const std::vector<std::string>& keys) {
        RunChildToEnd({"xdotool", "windowfocus", window});
        std::this_thread::sleep_for(200ms);
        for (const std::string& key : keys) {
            RunChildToEnd({"xdotool", "key", "--clearmodifiers", key});
            std::this_thread::sleep_for(300ms);
        }
    }
    static std::int64_t Lines(const std::string& file) {
        std::ifstream in(file);
        std::int64_t lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines;
    }
};

TEST_F(GuiSmokeTest, ANewcomerLogsOnAndConvertsTheCustomersTableThroughTheWizard) {
    auto servers = E2eServers::WithDemoShop(kSqlPassword);
    IsolatedUserDirs dirs;
    // The logons a first Connect would have saved: the dialog offers them.
    TMsSqlDBLogonOption sql;
    sql.Server = "127.0.0.1";
    sql.Port = std::to_string(servers->Sql().Port());
    sql.Database = "DemoShop";
    sql.Authentication = TMsSqlDBLogonOption::kServerAuthentication;
    sql.Username = "sa";
    sql.Password = kSqlPassword;
    sql.SavePassword = true;
    sql.SaveToRegistry(sql.GetDisplayName());
    TMongoLogonOption mongo;
    mongo.Host = "127.0.0.1";
    mongo.Port = servers->Mongo().Port();
    mongo.Database = "shop";
    mongo.SaveToRegistry(mongo.GetDisplayName());

    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "no free X display";
    ScopedEnv displayEnv("DISPLAY", display.Name());
    ScopedEnv platformEnv("QT_QPA_PLATFORM", std::nullopt);
    BackgroundProcess stilbrook({STILBROOK_BINARY});

    // The first window waits for the program to load Qt and its fonts, which
    // took over 20 s once on a machine busy with other test programs.
    std::string logon = AwaitWindow("^Stilbrook Logon$", 90s);
    ASSERT_FALSE(logon.empty()) << "no logon dialog";
    Keys(logon, {"alt+c", "ctrl+Tab", "alt+c", "Return"});

    std::string start = AwaitWindow("^Start a task - Stilbrook$");
    ASSERT_FALSE(start.empty()) << "no start dialog after the logon";
    Keys(start, {"Escape"});

    std::string main = AwaitWindow("^Stilbrook -- Source SQL Server");
    ASSERT_FALSE(main.empty()) << "the main window is not logged on";
    Keys(main, {"alt+f", "Return"});

    std::string source = AwaitWindow("^Source$");
    ASSERT_FALSE(source.empty()) << "the table wizard did not open from the File menu";
    Keys(source, {"alt+t", "Down", "alt+n"});  // the first table: customers
    std::string target = AwaitWindow("^Target$");
    ASSERT_FALSE(target.empty());
    Keys(target, {"alt+n"});
    // The embedded tables page: nothing embedded, Next moves on.
    std::string embed = AwaitWindow("^Embed$");
    ASSERT_FALSE(embed.empty()) << "no embedded tables page after the target";
    Keys(embed, {"alt+n"});
    std::string summary = AwaitWindow("^Summary$");
    ASSERT_FALSE(summary.empty());
    Keys(summary, {"alt+n"});
    std::string convert = AwaitWindow("^Convert$");
    ASSERT_FALSE(convert.empty());

    // Every row read is in MongoDB or in the rejected-rows file.
    const std::string rejected = dirs.Home() + "/Documents/Stilbrook/DemoShop.dbo.customers_bad.csv";
    std::int64_t stored = 0;
    for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
        try {
            stored = servers->Count("shop", "customers");
        } catch (const std::exception&) {
            stored = 0;  // not created yet
        }
        if (stored + Lines(rejected) == 1200) break;
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(stored + Lines(rejected), 1200);
    EXPECT_GT(stored, 1000);
    // A client that is not ours sees them too.
    TChildResult pymongo = RunChildToEnd(
        {"/usr/bin/python3", "-c",  // the Debian python that has python3-pymongo
         "import sys, pymongo\n"
         "client = pymongo.MongoClient('127.0.0.1', int(sys.argv[1]), serverSelectionTimeoutMS=5000)\n"
         "customers = client.shop.customers\n"
         "print(customers.count_documents({}), customers.find_one({'customer_id': 1})['first_name'])\n",
         std::to_string(servers->Mongo().Port())});
    EXPECT_EQ(pymongo.ExitCode, 0) << pymongo.Stderr;
    EXPECT_EQ(pymongo.Stdout, std::to_string(stored) + " Dmitri\n") << pymongo.Stderr;

    // Four customers carry text that looks like JSON and is not: they are
    // rejected rows, counted on the run page, not a fault of the program to
    // report to support. The wizard then closes without saving.
    EXPECT_TRUE(AwaitWindow("^Stilbrook - Error$", 5s).empty()) << "rejected rows raised the fault report";
    Keys(convert, {"alt+c"});
    std::string ask = AwaitWindow("^Stilbrook$");
    ASSERT_FALSE(ask.empty()) << "closing did not ask to save the new session";
    Keys(ask, {"alt+n"});
    Keys(main, {"ctrl+q"});
    EXPECT_EQ(stilbrook.WaitForExit(10s), std::optional<int>(0)) << "the application did not end on Exit";
}

}  // namespace
}  // namespace stilbrook::test
