/*
 * Checks how a source and a target logon are turned into labels, options and a shell script
 * without showing a password. The masking is tested alone on parameter texts, then through the
 * labels the creator builds from real logon objects. The last test goes the whole way: it creates
 * options, presets a session file, validates, saves, and reads back both files written.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/LogonBatchFileCreator.h"
#include "app/LogonBatchOptions.h"
#include "mongo/MongoLogonOption.h"
#include "sqlserver/MsSqlDBLogonOption.h"
#include "support/IsolatedUserDirs.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

// Password is the password when the caller knows it, or empty when the masking has only the text
// of Params to go by.
struct MaskCase {
    const char* Params;
    const char* Password;
    const char* Shown;
};

// Prints the masked form, so the listing does not repeat the passwords in Params.
void PrintTo(const MaskCase& c, std::ostream* out) { *out << c.Shown; }

class MaskPasswordTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskPasswordTest, ShowsSixAsterisksInsteadOfThePassword) {
    EXPECT_EQ(TLogonBatchFileCreator::MaskPassword(GetParam().Params, GetParam().Password),
              GetParam().Shown);
}

// An empty password also gets six asterisks, so the mask does not tell its length, and an
// unterminated value is masked to the end. The last two rows differ only in the known password:
// given a"b, the whole value is replaced, but without it the value ends at the first quote and b"
// stays behind.
INSTANTIATE_TEST_SUITE_P(
    Texts, MaskPasswordTest,
    ::testing::Values(
        MaskCase{R"( mssql_username="sa" mssql_password="secret" mssql_server="db")", "",
                 R"( mssql_username="sa" mssql_password="******" mssql_server="db")"},
        MaskCase{R"( mongo_password="" mongo_host="h")", "", R"( mongo_password="******" mongo_host="h")"},
        MaskCase{R"( a_password="one" b_password="two")", "", R"( a_password="******" b_password="two")"},
        MaskCase{R"( Mongo_Password="x")", "", R"( Mongo_Password="******")"},
        MaskCase{R"( host="h" database="d")", "", R"( host="h" database="d")"},
        MaskCase{R"( password="unterminated)", "", R"( password="******)"},
        MaskCase{R"( mssql_password="a"b" mssql_server="db")", "a\"b",
                 R"( mssql_password="******" mssql_server="db")"},
        MaskCase{R"( mssql_password="a"b" mssql_server="db")", "", R"( mssql_password="******"b" mssql_server="db")"}));

TMsSqlDBLogonOption SqlServerLogon() {
    TMsSqlDBLogonOption option;
    option.Server = "db";
    option.Database = "Sales";
    option.Authentication = TMsSqlDBLogonOption::kServerAuthentication;
    option.Username = "sa";
    // The quote inside means the labels come out right only if the creator passes the known
    // password to the masking.
    option.Password = "top\"secret";
    return option;
}

TEST(LogonBatchFileCreatorTest, LabelsNameBothServersAndNeverShowAPassword) {
    TMsSqlDBLogonOption source = SqlServerLogon();
    TMongoLogonOption target;
    target.Host = "localhost";
    target.Password = "mongo-pw";
    TLogonBatchFileCreator creator(&source, &target);
    EXPECT_EQ(creator.SourceDBType(), "SQL Server (Source DB)");
    EXPECT_EQ(creator.TargetDBType(), "Mongo (Target DB)");
    // The helper sets no port, yet 1433 is expected, so an unset port is written out with its
    // default.
    EXPECT_EQ(creator.SourceDBOptionString(),
              R"( mssql_username="sa" mssql_password="******" mssql_server="db" mssql_port="1433")"
              R"( mssql_database="Sales" mssql_auth="SQL Server Authentication")");
    EXPECT_EQ(creator.TargetDBOptionString().find("mongo-pw"), std::string::npos);
    EXPECT_NE(creator.TargetDBOptionString().find(R"(mongo_password="******")"), std::string::npos);
}

TEST(LogonBatchFileCreatorTest, WithoutLogonsTheLabelsAreEmpty) {
    TLogonBatchFileCreator creator;
    EXPECT_EQ(creator.SourceDBType(), "");
    EXPECT_EQ(creator.TargetDBOptionString(), "");
    auto options = creator.CreateLogonOptions();
    EXPECT_EQ(options->SourceLogonOption, nullptr);
    EXPECT_EQ(options->TargetLogonOption, nullptr);
}

TEST(LogonBatchFileCreatorTest, OptionsCarryTheLogonsAndTheMode) {
    TMsSqlDBLogonOption source = SqlServerLogon();
    TMongoLogonOption target;
    TLogonBatchFileCreator creator(&source, &target);
    auto options = creator.CreateLogonOptions();
    // The same addresses come back, not copies, so the logon objects must outlive the options made
    // from them.
    EXPECT_EQ(options->SourceLogonOption, &source);
    EXPECT_EQ(options->TargetLogonOption, &target);
    EXPECT_EQ(options->KeyName, "session");
    EXPECT_EQ(creator.SessionFileCaption(), "Session File");

    // Mode can change after construction: the caption follows at once and the next options take
    // the new key, in lower case even though the mode is written "Task".
    creator.Mode = "Task";
    EXPECT_EQ(creator.CreateOptions()->KeyName, "task");
    EXPECT_EQ(creator.SessionFileCaption(), "Task File");
}

TEST(LogonBatchFileCreatorTest, TheScriptItMakesHoldsNoLogonParameterAndNoPassword) {
    test::IsolatedUserDirs dirs;
    TMsSqlDBLogonOption source = SqlServerLogon();
    source.Password = "Sql-Batch-Pw-61f2";
    TMongoLogonOption target;
    target.Host = "localhost";
    target.Username = "writer";
    target.Password = "Mongo-Batch-Pw-9c3e";
    // An empty mode and "task" cover both kinds of script; only the key before the file name
    // differs.
    for (const char* mode : {"", "task"}) {
        SCOPED_TRACE(mode);
        TLogonBatchFileCreator creator(&source, &target);
        creator.Mode = mode;
        auto options = creator.CreateOptions();
        options->ProgramPath = "/usr/bin/stilbrook";
        std::string session = dirs.File("daily.uld");
        // Both rounds use the same file name, so it is written afresh to keep the logons stored in
        // the first round out of the second.
        std::ofstream(session, std::ios::trunc) << "[Convert]\nType=TableToCollection\n";
        options->PresetSessionFile(session);
        ASSERT_TRUE(options->Validate()) << options->ErrorMessage;
        options->Save();

        std::string script = test::FileText(options->BatchFile);
        // No log file was set above, so its name is derived: daily.uld leads to daily.log in the
        // same folder. The two blanks after the program path belong to the expected text.
        EXPECT_EQ(script, "#!/bin/sh\n'/usr/bin/stilbrook'  " + options->KeyName + "='" + session + "' logfile='" +
                              dirs.File("daily.log") + "'\n");
        std::string sessionText = test::FileText(session);
        for (const std::string& password : {source.Password, target.Password}) {
            EXPECT_EQ(script.find(password), std::string::npos);
            EXPECT_EQ(sessionText.find(password), std::string::npos) << "kept enciphered";
        }
        // Starts without a password, so the one compared below can only have come from the session
        // file.
        TMsSqlDBLogonOption sourceBack;
        sourceBack.LoadFromIni(session, "SourceDB");
        EXPECT_EQ(sourceBack.Password, source.Password) << "the run logs on from the session file";
    }
}

}  // namespace
}  // namespace stilbrook
