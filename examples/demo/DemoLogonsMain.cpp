// Saves the demo servers' logons as recent logons of the current user, as a
// successful Connect in the logon dialog would, and the given session files
// as recent sessions of their kinds, so the desktop application offers them
// at once (scripts/demo.sh --gui).
//   stilbrook-demo-logons --sql-port N --sql-password P --mongo-port N [--recent FILE]...

#include <cstdio>
#include <exception>
#include <string>

#include <filesystem>
#include <vector>

#include "mongo/MongoLogonOption.h"
#include "session/PellucorSessionObjectFactory.h"
#include "session/RecentList.h"
#include "session/TaskSession.h"
#include "base/LogonOption.h"
#include "sqlserver/MsSqlDBLogonOption.h"
#include "sqlserver/SqlServerRegistration.h"

int main(int argc, char** argv) {
    std::string sqlPort;
    std::string sqlPassword;
    int mongoPort = 0;
    std::vector<std::string> recent;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        std::string value = argv[i + 1];
        if (option == "--sql-port") sqlPort = value;
        if (option == "--sql-password") sqlPassword = value;
        if (option == "--mongo-port") mongoPort = std::stoi(value);
        if (option == "--recent") recent.push_back(value);
    }
    try {
        stilbrook::RegisterSqlServerClasses();
        stilbrook::TMsSqlDBLogonOption sql;
        sql.Server = "127.0.0.1";
        sql.Port = sqlPort;
        sql.Database = "DemoShop";
        sql.Authentication = stilbrook::TMsSqlDBLogonOption::kServerAuthentication;
        sql.Username = "sa";
        sql.Password = sqlPassword;
        sql.SavePassword = true;
        sql.SaveToRegistry(sql.GetDisplayName());
        stilbrook::TLogonOption::SetLastLogon(sql.GetRegistryKey(), "", sql.GetDisplayName());

        stilbrook::TMongoLogonOption mongo;
        mongo.Host = "127.0.0.1";
        mongo.Port = mongoPort;
        mongo.Database = "demo";
        mongo.SaveToRegistry(mongo.GetDisplayName());
        stilbrook::TLogonOption::SetLastLogon(mongo.GetRegistryKey(), "Dest", mongo.GetDisplayName());

        stilbrook::TPellucorSessionObjectFactory sessions;
        for (const std::string& file : recent) {
            std::string type = sessions.GetConvertTypeByExtension(std::filesystem::path(file).extension().string());
            std::string key = std::string(stilbrook::TTaskSession::kSettingsKey) + "\\" +
                              sessions.GetFileSetting(type).MruSubKey;
            stilbrook::TRecentList(key).Add(file);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stilbrook-demo-logons: %s\n", error.what());
        return 1;
    }
}
