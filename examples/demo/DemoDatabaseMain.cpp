// Builds the demo shop database on a SQL Server (or tds-test-server):
//   stilbrook-demo-db --port N --database DemoShop --user sa --password PW [--host 127.0.0.1]
//   stilbrook-demo-db --print      writes the SQL script to standard output instead

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "DemoDatabase.h"
#include "sqlserver/SqlServerRegistration.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniScript.h"

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    std::string database = "DemoShop";
    std::string user = "sa";
    std::string password;
    int port = 1433;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Handled as soon as it is met: the script is written without a connection, and options
        // after it are not read.
        if (option == "--print") {
            std::fputs(stilbrook::demo::DemoDatabaseScript().c_str(), stdout);
            return 0;
        }
        // A last option without a value ends the parsing and leaves its default in place.
        if (i + 1 >= argc) break;
        std::string value = argv[++i];
        // Options come in pairs, and an unknown one is skipped together with its value.
        if (option == "--host") host = value;
        if (option == "--port") port = std::stoi(value);
        if (option == "--database") database = value;
        if (option == "--user") user = value;
        if (option == "--password") password = value;
    }
    try {
        stilbrook::RegisterSqlServerClasses();
        stilbrook::TUniConnection connection;
        connection.Server = host;
        connection.Port = port;
        connection.Database = database;
        connection.Username = user;
        connection.Password = password;
        connection.Connect();
        stilbrook::TUniScript script(connection);
        // The script creates neither the database nor drops old objects, so the database must
        // already exist, and a second run into it fails at "create schema sales".
        script.SQL = stilbrook::demo::DemoDatabaseScript();
        script.Execute();
        // Reached only when the whole script ran; an exception while connecting or executing goes
        // to standard error with exit code 1.
        std::printf("demo database %s is ready on %s:%d\n", database.c_str(), host.c_str(), port);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stilbrook-demo-db: %s\n", error.what());
        return 1;
    }
}
