/*
 * Runs the built executable on broken session files, wrong parameters and a refused logon, and
 * checks exit code, standard error and log. One pair of servers serves the whole suite, while each
 * test has its own directories. The helpers build on each other: With changes one key of
 * GoodSession, WriteFile stores the text, RunSession adds the logon parameters, and Run removes
 * the old log and starts the process. A case made by With thus differs from a working session in
 * one key, which ties the failure to that key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "E2eServers.h"
#include "support/IsolatedUserDirs.h"
#include "support/ProcessRunner.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// Bad and hostile input through the real executable: each case ends with
/// its documented exit status and one clear line, never a signal.
class BadInputTest : public ::testing::Test {
protected:
    static constexpr const char* kSqlPassword = "bad-input-secret";

    static void SetUpTestSuite() {
        // Shared by all tests, so no test may stop these servers or change table T: its two rows
        // are what later checks expect as "2 rows read, 2 written".
        servers_ = std::make_unique<test::E2eServers>(kSqlPassword);
        servers_->RunSql("Bad", "create table dbo.T (id int, v varchar(20))\n"
                                "insert into dbo.T values (1, 'a'), (2, 'b')\n");
    }
    static void TearDownTestSuite() { servers_.reset(); }

    static std::string GoodSession() {
        return "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n"
               "SourceSchema=dbo\nSourceTable=T\nCollection=c\nLoadType=Replace\nDestFields=id|v\n"
               "LoadRowsType=All\nErrorsToAllow=50\n";
    }

    /// The good session with the value of `key` replaced.
    static std::string With(const std::string& key, const std::string& value) {
        std::string text = GoodSession();
        // The leading newline ties the match to the start of a line, and the + 1 steps over it.
        // With("SourceTable", "Missing") turns "SourceTable=T" into "SourceTable=Missing". The key
        // has to exist in GoodSession: for an unknown one, npos + 1 wraps to 0 and the section
        // header would be replaced.
        auto at = text.find("\n" + key + "=") + 1;
        auto end = text.find('\n', at);
        return text.replace(at, end - at, key + "=" + value);
    }

    std::string WriteFile(const std::string& name, const std::string& content) const {
        std::string path = dirs_.File(name);
        // Binary mode writes null bytes and line ends just as given, which the random file and the
        // line end test depend on.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        return path;
    }

    /// `mongoPort` 0: the MongoDB stand-in's own.
    std::vector<std::string> LogonParams(int mongoPort = 0) const {
        std::vector<std::string> params = servers_->LogonParams("Bad", "bad");
        for (auto& param : params) {
            // rfind with position 0 matches only at the start, so it is a prefix test. The SQL
            // Server parameters stay as they are, and only the MongoDB side is redirected.
            if (mongoPort != 0 && param.rfind("mongo_port=", 0) == 0) param = "mongo_port=" + std::to_string(mongoPort);
        }
        return params;
    }

    test::ProcessResult Run(std::vector<std::string> arguments) const {
        std::filesystem::remove(Log());
        return test::RunProcess(STILBROOK_BINARY, arguments,
                                dirs_.Environment());
    }

    test::ProcessResult RunSession(const std::string& session, int mongoPort = 0,
                                   const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> arguments{"session=" + session, "logfile=" + Log()};
        for (const auto& param : LogonParams(mongoPort)) arguments.push_back(param);
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return Run(arguments);
    }

    std::string Log() const { return dirs_.File("bad.log"); }

    static std::size_t Occurrences(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        // The search goes on behind each match, so overlapping matches are not counted twice.
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
        return count;
    }

    test::IsolatedUserDirs dirs_;
    static inline std::unique_ptr<test::E2eServers> servers_;
};

TEST_F(BadInputTest, SessionFilesThatCannotRunSayWhyAndFail) {
    std::string binary(4096, '\0');
    // The fixed seed gives the same 4096 bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (char& c : binary) c = static_cast<char>(random());
    std::filesystem::create_directory(dirs_.File("folder.uld"));
    struct Case {
        std::string session;
        std::string line;
    };
    // The expected texts follow from the changed value. Cutting the good session at 120 characters
    // ends it after "Co" of the Collection line, so the name is empty. 300 * 1024 gives the 307200
    // bytes in the message, which quotes just the first 80. In mismatch.uld the ConvertType stays
    // and no longer fits the SourceType. missing.uld is well formed and fails only when SQL Server
    // looks for the table.
    const Case cases[] = {
        {WriteFile("empty.uld", ""), "[error]\tinvalid session file: " + dirs_.File("empty.uld") + " has no [Convert] section"},
        {WriteFile("binary.uld", binary), "[error]\tinvalid session file: " + dirs_.File("binary.uld") + " has no [Convert] section"},
        {dirs_.File("folder.uld"), "[error]\tinvalid session file: " + dirs_.File("folder.uld") + " is not a file"},
        {WriteFile("truncated.uld", GoodSession().substr(0, 120)), "Invalid collection name \"\": the name is empty."},
        {WriteFile("nocollection.uld", With("Collection", "")), "Invalid collection name \"\": the name is empty."},
        {WriteFile("dollar.uld", With("Collection", "$x")), "Invalid collection name \"$x\": it holds \"$\"."},
        {WriteFile("lead.uld", With("Collection", ".lead")),
         "Invalid collection name \".lead\": it starts or ends with \".\" or holds \"..\"."},
        {WriteFile("system.uld", With("Collection", "system.users")),
         "Invalid collection name \"system.users\": names starting with \"system.\" are MongoDB's own."},
        {WriteFile("huge.uld", With("Collection", std::string(300 * 1024, 'h'))),
         "Invalid collection name \"" + std::string(80, 'h') + "... (307200 bytes)\": database and collection name "
         "together are longer than 255 bytes."},
        {WriteFile("foobar.uld", With("ConvertType", "FooBar")),
         "[error]\tinvalid session file: " + dirs_.File("foobar.uld") + ": unknown ConvertType \"FooBar\""},
        {WriteFile("mismatch.uld", With("SourceType", "Query")),
         "[error]\tinvalid session file: " + dirs_.File("mismatch.uld") +
             ": SourceType \"Query\" and DestType \"MongoCollection\" do not make ConvertType \"TableToMongoCollection\""},
        {WriteFile("missing.uld", With("SourceTable", "Missing")), "Invalid object name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        auto result = RunSession(c.session);
        EXPECT_EQ(result.ExitCode, 1) << test::FileText(Log()) << result.Stderr;
        EXPECT_NE(test::FileText(Log()).find(c.line), std::string::npos) << test::FileText(Log());
        // A bad session is reported in the log alone; standard error stays empty.
        EXPECT_EQ(result.Stderr, "");
        EXPECT_EQ(test::FileText(Log()).find("Verified"), std::string::npos) << "no item ran";
    }
}

TEST_F(BadInputTest, AMongoUserWithoutAPasswordIsRefusedByTheServer) {
    // A MongoDB server of its own that demands the logon mu:right. Passing its port to RunSession
    // swaps the target, while the source is still the shared SQL Server.
    testing::TestServerProcess guarded(testing::TestServerProcess::BuiltServer("mongo/mongo-test-server"),
                                       {"--auth", "mu:right"});
    std::string session = WriteFile("auth.uld", GoodSession());
    // Only the user name is added, without a mongo_password, so the refusal has to come from the
    // server's logon.
    auto result = RunSession(session, guarded.Port(), {"mongo_username=mu"});
    EXPECT_EQ(result.ExitCode, 1) << test::FileText(Log());
    EXPECT_NE(test::FileText(Log()).find("MongoWire: failed to authenticate as \"mu\""), std::string::npos)
        << test::FileText(Log()) << result.Stdout;
    EXPECT_EQ(result.Stdout, "");
}

TEST_F(BadInputTest, UnknownParametersAreNamedOnStandardError) {
    std::string session = WriteFile("good.uld", GoodSession());
    // With "sesion" misspelt no session is named at all. What remains are logon parameters, so the
    // run just tries the logons and ends with 0.
    std::vector<std::string> misspelt{"sesion=" + session, "logfile=" + Log()};
    for (const auto& param : LogonParams()) misspelt.push_back(param);
    misspelt.push_back("mssql_pasword=not-shown");
    auto result = Run(misspelt);
    EXPECT_EQ(result.ExitCode, 0) << "logon parameters alone test the logons";
    // The warning names the parameter but puts "..." where its value was.
    EXPECT_NE(result.Stderr.find("unknown parameter \"sesion=...\" is ignored (see --help)"), std::string::npos)
        << result.Stderr;
    EXPECT_NE(result.Stderr.find("unknown parameter \"mssql_pasword=...\""), std::string::npos);
    EXPECT_EQ(result.Stderr.find("not-shown"), std::string::npos) << "a mistyped value may be a password";

    // None of these is a known option: case counts, so "-v" is not "-V". Each is the first
    // argument and is therefore reported as parameter 1.
    for (const std::string word : {"-v", "--HELP", "help"}) {
        result = Run({word, "logfile=" + Log()});
        EXPECT_EQ(result.ExitCode, 1) << word;
        // Comparing the whole text also proves that nothing else, such as a usage page, is printed
        // there.
        EXPECT_EQ(result.Stderr, "stilbrook: parameter 1 has no '='\n") << result.Stderr;
    }
    EXPECT_EQ(Run({"-h"}).ExitCode, 0);
    EXPECT_NE(Run({"-h"}).Stdout.find("Usage: "), std::string::npos);
    EXPECT_NE(Run({"-V"}).Stdout.find("stilbrook "), std::string::npos);
}

TEST_F(BadInputTest, AParameterWithoutEqualsIsNamedByItsPositionNeverByItsText) {
    // "mssql_password= bad-input-secret": a stray blank cuts the value off.
    std::string session = WriteFile("good.uld", GoodSession());
    std::vector<std::string> arguments{"session=" + session, "logfile=" + Log()};
    for (const auto& param : LogonParams()) {
        // Splits the password parameter into "mssql_password=" and the bare secret, just as a
        // shell does when a blank follows the equals sign.
        bool password = param.rfind("mssql_password=", 0) == 0;
        arguments.push_back(password ? "mssql_password=" : param);
        if (password) arguments.push_back(kSqlPassword);
    }
    // Finds the zero-based index of the bare secret; the program counts from 1, so index 4 is
    // reported as parameter 5. The loop has no end check and relies on LogonParams holding an
    // mssql_password entry.
    std::size_t position = 0;
    while (arguments[position] != kSqlPassword) ++position;
    auto result = Run(arguments);
    std::string log = test::FileText(Log());
    EXPECT_EQ(result.ExitCode, 1) << log;
    std::string warning = "parameter " + std::to_string(position + 1) + " has no '='";
    EXPECT_NE(result.Stderr.find("stilbrook: " + warning + "\n"), std::string::npos) << result.Stderr;
    // The same warning goes to both places, with the program's name before it on standard error
    // and a level in the log. The secret must be missing from both.
    EXPECT_NE(log.find("[warn]\t" + warning), std::string::npos) << log;
    EXPECT_EQ(result.Stderr.find(kSqlPassword), std::string::npos) << "it may be a password";
    EXPECT_EQ(log.find(kSqlPassword), std::string::npos) << log;
    EXPECT_EQ(log.find("Verified"), std::string::npos) << "the logon failed without its password";
}

TEST_F(BadInputTest, SessionFilesAreReadWhateverTheirLineEnds) {
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(eol == "\r" ? "CR" : eol == "\n" ? "LF" : "CR LF");
        std::string text = GoodSession();
        // The search resumes behind the whole new line end. After "\r\n" is put in, starting just
        // one character further would find its "\n" again, and the loop would never finish.
        for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + eol.size())) {
            text.replace(at, 1, eol);
        }
        auto result = RunSession(WriteFile("ends.uld", text));
        std::string log = test::FileText(Log());
        EXPECT_EQ(result.ExitCode, 0) << log;
        EXPECT_NE(log.find("Verified: 2 rows read, 2 written, 0 rejected"), std::string::npos) << log;
    }
}

TEST_F(BadInputTest, ASessionThatNamesNoSourceTableSaysSo) {
    // Both texts leave out ConvertType and SelectedItems. Each case appends these as further lines
    // of the same [Convert] section, so an appended string has to start on a new line.
    const std::string set = "[Convert]\nSourceType=TableSet\nDestType=MongoCollection\nSourceSchema=dbo\n"
                            "Collection=c\nLoadType=Replace\nDestFields=id|v\nLoadRowsType=All\n";
    const std::string sets = "[Convert]\nSourceType=TableSet\nDestType=MongoCollectionSet\nSourceSchema=dbo\n"
                             "LoadType=Replace\nCollectionMaps=\nFieldsMaps=\nLoadRowsType=All\n";
    // A name made of three blanks counts as no name, just like an empty one, and so does an empty
    // SelectedItems list.
    const std::string sessions[] = {
        WriteFile("notable.uld", With("SourceTable", "")),
        WriteFile("blank.uld", With("SourceTable", "   ")),
        WriteFile("none.uls", set + "ConvertType=TableSetToMongoCollection\nSelectedItems=\n"),
        WriteFile("none.ula", sets + "ConvertType=TableSetToMongoCollectionSet\nSelectedItems=\n"),
    };
    for (const auto& session : sessions) {
        SCOPED_TRACE(session);
        auto result = RunSession(session);
        std::string log = test::FileText(Log());
        EXPECT_EQ(result.ExitCode, 1) << log;
        EXPECT_NE(log.find("the session names no source table"), std::string::npos) << log;
        // SQL Server's own complaint must not appear: the empty name is caught before it is used
        // as a table name in a query.
        EXPECT_EQ(log.find("Invalid object name"), std::string::npos) << log;
        EXPECT_EQ(log.find("Verified"), std::string::npos) << "no item ran";
    }
    // One empty name among tables fails its own item; the others run.
    auto result = RunSession(WriteFile("gap.uls", set + "ConvertType=TableSetToMongoCollection\nSelectedItems=T,,T\n"));
    std::string log = test::FileText(Log());
    EXPECT_EQ(result.ExitCode, 1) << log;
    EXPECT_NE(log.find("the session names no source table"), std::string::npos) << log;
    // "T,,T" makes three items. The empty one in the middle is the one failure counted here, and
    // the two T items each log their own "Verified" line, hence the 2 below. One failed item is
    // enough for exit code 1.
    EXPECT_NE(log.find("Failed (partly) 1 tables"), std::string::npos) << log;
    EXPECT_EQ(Occurrences(log, "Verified: 2 rows read, 2 written, 0 rejected"), 2u) << log;
}

}  // namespace
}  // namespace stilbrook
