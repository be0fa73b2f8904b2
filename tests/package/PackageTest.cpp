#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Version.h"
#include "app/HelpFile.h"
#include "support/ProcessRunner.h"

// The Debian package as a user gets it: made by cpack from this build, then
// unpacked with dpkg -x into a scratch root (make-package.sh, run once by
// CTest before these tests). Nothing here looks at the build tree's copies.

namespace stilbrook {
namespace {

namespace fs = std::filesystem;

const fs::path kScratch = STILBROOK_PACKAGE_DIR;

fs::path Root() { return kScratch / "root"; }
fs::path InstalledProgram() { return Root() / "usr/bin/stilbrook"; }
fs::path PackageFile() { return kScratch / ("stilbrook_" + std::string(kVersion) + "_amd64.deb"); }

/// The full path of a tool on PATH: the process runner takes no bare names.
std::string Tool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    ADD_FAILURE() << name << " is not on PATH (scripts/setup.sh installs it)";
    return name;
}

test::ProcessResult RunTool(const std::string& name, const std::vector<std::string>& arguments,
                            const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    return test::RunProcess(Tool(name), arguments, environment);
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The value of `key` in a desktop entry's text ("Exec" -> "stilbrook").
std::string EntryValue(const std::string& entry, const std::string& key) {
    std::smatch match;
    const std::regex line("(^|\n)" + key + "=([^\n]*)");
    return std::regex_search(entry, match, line) ? match[2].str() : "";
}

/// What --help names: the flags ("--help", "-V") and every parameter ("session=").
std::set<std::string> OptionsNamedIn(const std::string& help) {
    const std::regex option(R"((^|[\s(\[|])(--?[A-Za-z][A-Za-z-]*|[a-z][a-z_]*=))");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
        options.insert((*it)[2].str());
    }
    return options;
}

/// The packages named in a Depends field ("a (>= 1), b | c" -> a, b, c).
std::set<std::string> PackagesIn(const std::string& depends) {
    const std::regex name(R"((^|[,|]\s*)([a-z0-9][a-z0-9.+-]+))");
    std::set<std::string> packages;
    for (auto it = std::sregex_iterator(depends.begin(), depends.end(), name); it != std::sregex_iterator(); ++it) {
        packages.insert((*it)[2].str());
    }
    return packages;
}

/// The packages of this machine that hold a library file of that name, as
/// dpkg -S names them ("libodbc2:amd64: /usr/lib/x86_64-linux-gnu/libodbc.so.2").
std::set<std::string> PackagesHolding(const std::string& library) {
    auto owners = RunTool("dpkg", {"-S", "*/" + library});
    std::set<std::string> holders;
    std::stringstream lines(owners.Stdout);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t end = line.find(": /");
        if (end == std::string::npos) continue;
        std::stringstream names(line.substr(0, end));
        for (std::string name; std::getline(names >> std::ws, name, ',');) {
            holders.insert(name.substr(0, name.find(':')));
        }
    }
    return holders;
}

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(PackageFile())) << PackageFile() << " was not made (see the test package.make)";
        ASSERT_TRUE(fs::is_regular_file(InstalledProgram())) << InstalledProgram() << " is not in the package";
    }
};

TEST_F(PackageTest, TheInstalledProgramPrintsItsNameAndVersion) {
    auto result = test::RunProcess(InstalledProgram().string(), {"--version"});
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(result.Stdout, "stilbrook " + std::string(kVersion) + "\n");
    EXPECT_EQ(result.Stderr, "");
}

TEST_F(PackageTest, TheManualPageNamesEveryOptionOfHelp) {
    const fs::path page = Root() / "usr/share/man/man1/stilbrook.1.gz";
    ASSERT_TRUE(fs::is_regular_file(page)) << page;
    auto help = test::RunProcess(InstalledProgram().string(), {"--help"});
    ASSERT_EQ(help.ExitCode, 0) << help.Stderr;

    // man as a user runs it, with groff's warnings on: a malformed page
    // shows here rather than as a garbled screen.
    auto man = RunTool("man", {"--warnings", "-l", page.string()},
                       {{"LC_ALL", "C"}, {"MANWIDTH", "80"}, {"MAN_KEEP_FORMATTING", ""}});
    ASSERT_EQ(man.ExitCode, 0) << man.Stderr;
    EXPECT_EQ(man.Stderr, "");
    EXPECT_EQ(man.Stdout.rfind("STILBROOK(1)", 0), 0u) << man.Stdout;
    EXPECT_NE(man.Stdout.find("stilbrook - moves data from Microsoft SQL Server into MongoDB"), std::string::npos)
        << man.Stdout;

    const std::set<std::string> options = OptionsNamedIn(help.Stdout);
    // The flags and the parameters of the command-line run, at the least.
    EXPECT_GE(options.size(), 20u) << help.Stdout;
    for (const std::string name : {"--help", "--version", "-h", "-V", "session=", "mongo_password_file="}) {
        EXPECT_TRUE(options.count(name)) << name << " is not found in --help";
    }
    for (const std::string& option : options) {
        EXPECT_NE(man.Stdout.find(option), std::string::npos) << "the manual page does not name " << option;
    }
}

TEST_F(PackageTest, TheMenuEntryIsValidAndStartsTheInstalledProgram) {
    const fs::path entryFile = Root() / "usr/share/applications/stilbrook.desktop";
    ASSERT_TRUE(fs::is_regular_file(entryFile)) << entryFile;
    auto validate = RunTool("desktop-file-validate", {entryFile.string()});
    EXPECT_EQ(validate.ExitCode, 0);
    EXPECT_EQ(validate.Stdout + validate.Stderr, "") << "no warning and no hint either";

    const std::string entry = ReadFile(entryFile);
    EXPECT_EQ(EntryValue(entry, "Exec"), "stilbrook") << "no parameters: the desktop application";
    EXPECT_EQ(Root() / "usr/bin" / EntryValue(entry, "TryExec"), InstalledProgram());
    const std::string icon = EntryValue(entry, "Icon");
    ASSERT_FALSE(icon.empty());
    EXPECT_TRUE(fs::is_regular_file(Root() / "usr/share/icons/hicolor/scalable/apps" / (icon + ".svg")))
        << "the icon theme has no " << icon;
}

TEST_F(PackageTest, TheHelpPagesAreWhereTheInstalledProgramLooksForThem) {
    const fs::path folder = THelpFile::Folder(InstalledProgram());
    EXPECT_EQ(folder, Root() / "usr/share/stilbrook/help");
    std::size_t pages = 0;
    for (const auto& entry : fs::recursive_directory_iterator(STILBROOK_HELP_SOURCE)) {
        if (!entry.is_regular_file()) continue;
        ++pages;
        const fs::path relative = fs::relative(entry.path(), STILBROOK_HELP_SOURCE);
        EXPECT_TRUE(fs::is_regular_file(folder / relative)) << relative << " is not installed";
    }
    EXPECT_GE(pages, 3u) << "the contents and the logon forms' pages";
}

TEST_F(PackageTest, ItDependsOnTheOdbcDriverAndOnEveryLibraryTheProgramLinks) {
    auto depends = RunTool("dpkg-deb", {"--field", PackageFile().string(), "Depends"});
    ASSERT_EQ(depends.ExitCode, 0) << depends.Stderr;
    const std::set<std::string> packages = PackagesIn(depends.Stdout);
    // unixODBC loads the driver by its path at logon; nothing links it.
    EXPECT_TRUE(packages.count("tdsodbc")) << depends.Stdout;

    auto dynamic = RunTool("objdump", {"-p", InstalledProgram().string()});
    ASSERT_EQ(dynamic.ExitCode, 0) << dynamic.Stderr;
    const std::regex needed(R"(NEEDED\s+(\S+))");
    std::size_t libraries = 0;
    for (auto it = std::sregex_iterator(dynamic.Stdout.begin(), dynamic.Stdout.end(), needed);
         it != std::sregex_iterator(); ++it) {
        const std::string library = (*it)[1].str();
        ++libraries;
        const std::set<std::string> holders = PackagesHolding(library);
        bool declared = false;
        for (const std::string& holder : holders) declared = declared || packages.count(holder) > 0;
        EXPECT_TRUE(declared) << library << " (held by " << ::testing::PrintToString(holders)
                              << ") is not in Depends: " << depends.Stdout;
    }
    EXPECT_GE(libraries, 5u) << dynamic.Stdout;
}

}  // namespace
}  // namespace stilbrook
