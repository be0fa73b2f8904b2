#include "app/Usage.h"

#include "Version.h"

namespace stilbrook {

namespace {

bool IsHelp(const std::string& parameter) { return parameter == "--help" || parameter == "-h"; }

bool IsVersion(const std::string& parameter) { return parameter == "--version" || parameter == "-V"; }

}  // namespace

bool TUsage::IsInformationRequest(const std::vector<std::string>& parameters) {
    return parameters.size() == 1 && (IsHelp(parameters[0]) || IsVersion(parameters[0]));
}

std::string TUsage::InformationText(const std::vector<std::string>& parameters,
                                    const std::string& appName) {
    for (const auto& parameter : parameters) {
        if (IsHelp(parameter)) return HelpText(appName);
    }
    return VersionText(appName);
}

std::string TUsage::VersionText(const std::string& appName) {
    return appName + " " + kVersion + "\n";
}

std::string TUsage::HelpText(const std::string& appName) {
    return "Usage: " + appName + "\n"
           "       " + appName + " session=FILE [logfile=FILE] [logon parameters]\n"
           "       " + appName + " --help | --version  (-h | -V)\n"
           "\n"
           "Moves data from Microsoft SQL Server into MongoDB.\n"
           "\n"
           "Without parameters the graphical interface starts. With parameters the\n"
           "saved conversion session FILE runs without any window.\n"
           "\n"
           "Parameters have the form name=value; names ignore case.\n"
           "  session=FILE         the session file to run (.uld .ulq .ula .uls)\n"
           "  logfile=FILE         the log file of the run\n"
           "  mssql_server=HOST    SQL Server host (fallback name: server)\n"
           "  mssql_port=N         SQL Server port, 1433 by default (fallback: port)\n"
           "  mssql_database=DB    SQL Server database (fallback: database)\n"
           "  mssql_username=USER  SQL Server login (fallback: username)\n"
           "  mssql_password=PW    SQL Server password (fallback: password)\n"
           "  mssql_password_file=FILE  SQL Server password read from FILE\n"
           "  mssql_auth=server    SQL Server authentication (fallback: auth)\n"
           "  mongo_host=HOST      MongoDB host (fallback: host)\n"
           "  mongo_port=N         MongoDB port (fallback: port)\n"
           "  mongo_database=DB    MongoDB database (fallback: database)\n"
           "  mongo_username=USER  MongoDB user (fallback: username)\n"
           "  mongo_password=PW    MongoDB password (fallback: password)\n"
           "  mongo_password_file=FILE  MongoDB password read from FILE\n"
           "  verify=count         count each \"Replace\" collection after its item\n"
           "  verify=content       compare each collection with its source, document by document\n"
           "  workers=N            load up to N tables at once, each with connections of its own\n"
           "  partitions=N         load each large table in N key ranges side by side\n"
           "  resume=1             merges go on from where a run that stopped left them\n"
           "  partition=K/N        load range K of N of every item's rows (with job=ID); see deploy/README.md\n"
           "  job=ID               the name the processes of one partition= job share\n"
           "  full=1               incremental items read every row this time, then record their mark\n"
           "  report=FILE          write a JSON report of the run to FILE when it ends\n"
           "  progress=0|1         0: no progress line on a terminal; 1: a plain progress line every 10 s\n"
           "  preview=N            show the first N rows of each item as they would be stored; write nothing\n"
           "Without logon parameters the logons are read from the sections\n"
           "[SourceDB] and [TargetDB] of the session file. Without logfile the\n"
           "report goes to standard output.\n"
           "\n"
           "Other users can see a command line (ps) until the run hides its\n"
           "passwords; cron jobs and scripts should rather use a password file\n"
           "readable by its owner only (chmod 600; one final line end is\n"
           "dropped) or the variables STILBROOK_MSSQL_PASSWORD and\n"
           "STILBROOK_MONGO_PASSWORD. First found wins: the password parameter,\n"
           "its file, the shared password parameter, the variable.\n"
           "\n"
           "Every item reports \"Verified: R rows read, W written, B rejected\":\n"
           "the rows read, the documents MongoDB acknowledged and the rows saved\n"
           "to the rejected-rows file, counted apart.\n"
           "\n"
           "Rows go to MongoDB in inserts of 1000 documents; [Convert]\n"
           "MongoBatchSize in config.ini or STILBROOK_MONGO_BATCH_SIZE changes\n"
           "it (1: each row alone). The outcome is the same at every size.\n"
           "\n"
           "Exit status: 0 every item converted every row; 1 the run could not\n"
           "start, an item failed or its counts did not add up (NOT VERIFIED);\n"
           "2 some rows were rejected or the error allowance stopped an item.\n";
}

}  // namespace stilbrook
