// FreeTDS tsql, an independent command-line client, runs a script against
// the server; its printed rows and messages are compared line by line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TdsTestServer.h"

namespace stilbrook::tds::testing {
namespace {

// Runs tsql with the script on stdin; returns everything it printed.
std::string RunTsql(const TdsTestServer& server, const std::string& password, const std::string& script,
                    const std::string& tdsVersion = "7.4") {
    // The script lies in the server's own data folder, so servers do not share it and it goes away
    // with the folder. A second call on the same server overwrites it.
    std::string path = (server.DataDir() / "script.sql").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it for tsql.
    std::ofstream(path) << script;
    // TDSVER sets the protocol version FreeTDS uses for this one process.
    std::string command = "TDSVER=" + tdsVersion + " tsql -H 127.0.0.1 -p " + std::to_string(server.Port()) + " -U " +
                          TdsTestServer::kUser + " -P '" + password + "' < " + path + " 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    // A failed popen gives an empty string, and the exit status of tsql is dropped, so callers can
    // judge only by the text.
    if (!pipe) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// A match must end at a newline or at the end of the output, but may start after a space as well
// as a newline, because tsql can print its prompts ahead of a row: in "1> 2> id" the line "id" is
// found.
bool HasLine(const std::string& output, const std::string& line) {
    size_t pos = 0;
    while ((pos = output.find(line, pos)) != std::string::npos) {
        bool startsLine = pos == 0 || output[pos - 1] == '\n' || output[pos - 1] == ' ';
        bool endsLine = pos + line.size() == output.size() || output[pos + line.size()] == '\n';
        if (startsLine && endsLine) return true;
        // Advancing by one character, not by the length of the line, also tries occurrences that
        // overlap a rejected one.
        ++pos;
    }
    return false;
}

TEST(TsqlClient, ScriptWithEveryKindOfValueReadsBackAsWritten) {
    TdsTestServer server;
    // Row 1 sits at the edges of its types: the smallest bigint, a decimal using all 38 digits (28
    // before the point, 10 after), and the first and last dates. Row 2 sets only the key, leaving
    // the other columns NULL.
    std::string out = RunTsql(server, TdsTestServer::kPassword,
        "CREATE TABLE dbo.Kinds (id int PRIMARY KEY, i bigint, d decimal(38,10), m money, f float, dt date,\n"
        "  t time(3), ts datetime2(3), s nvarchar(20), v varchar(max), b varbinary(8), g uniqueidentifier, x xml, bt bit)\n"
        "go\n"
        "INSERT INTO dbo.Kinds VALUES (1, -9223372036854775808, -1234567890123456789012345678.0000000001, 12.3456,\n"
        "  0.25, '0001-01-01', '23:59:59.999', '9999-12-31 23:59:59.999', N'Zo\xC3\xAB \xE2\x9C\x93', 'long', 0xCAFE,\n"
        "  '6F9619FF-8B86-D011-B42D-00C04FC964FF', '<a/>', 1)\n"
        "INSERT INTO dbo.Kinds (id) VALUES (2)\n"
        "go\n"
        "SELECT * FROM dbo.Kinds ORDER BY id\n"
        "go\n"
        "SELECT 1 AS first; SELECT N'two' AS second\n"
        "go\n"
        "PRINT N'printed ' + 'message'\n"
        "go\n"
        "SELECT * FROM dbo.Nowhere\n"
        "go\n");
    EXPECT_TRUE(HasLine(out, "id\ti\td\tm\tf\tdt\tt\tts\ts\tv\tb\tg\tx\tbt")) << out;
    // tsql prints dates and times to the minute and gives a bare time the date 1900-01-01, so
    // 23:59:59.999 shows as "Jan  1 1900 11:59PM"; seconds and fractions are not checked here.
    // Binary comes out as lowercase hex without 0x.
    EXPECT_TRUE(HasLine(out, "1\t-9223372036854775808\t-1234567890123456789012345678.0000000001\t12.3456\t0.25\t"
                             "Jan  1 1 12:00AM\tJan  1 1900 11:59PM\tDec 31 9999 11:59PM\tZo\xC3\xAB \xE2\x9C\x93\tlong\t"
                             "cafe\t6F9619FF-8B86-D011-B42D-00C04FC964FF\t<a/>\t1")) << out;
    EXPECT_TRUE(HasLine(out, "2\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL")) << out;
    EXPECT_TRUE(HasLine(out, "(2 rows affected)")) << out;
    // Two result sets from one batch.
    EXPECT_NE(out.find("first\n1\n(1 row affected)\nsecond\ntwo\n(1 row affected)"), std::string::npos) << out;
    EXPECT_NE(out.find("printed message"), std::string::npos) << out;
    // 208 is SQL Server's own number for an unknown object, which clients may test for.
    EXPECT_NE(out.find("Msg 208 (severity 16, state 1) from tds-test-server"), std::string::npos) << out;
    EXPECT_NE(out.find("\"Invalid object name 'dbo.Nowhere'.\""), std::string::npos) << out;
}

TEST(TsqlClient, WrongPasswordIsRefusedWithLoginFailed) {
    TdsTestServer server;
    std::string out = RunTsql(server, "not-the-password", "SELECT 1\ngo\n");
    EXPECT_NE(out.find("Msg 18456 (severity 14, state 1)"), std::string::npos) << out;
    EXPECT_NE(out.find("Login failed for user 'tester'."), std::string::npos) << out;
}

TEST(TsqlClient, ClientsOlderThanTds73AreToldWhy) {
    TdsTestServer server;
    // The old version must be answered with a readable message, not just a closed connection.
    std::string out = RunTsql(server, TdsTestServer::kPassword, "SELECT 1\ngo\n", "7.2");
    EXPECT_NE(out.find("speaks TDS 7.3 and 7.4 only"), std::string::npos) << out;
}

}  // namespace
}  // namespace stilbrook::tds::testing
