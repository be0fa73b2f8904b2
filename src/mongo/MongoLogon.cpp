/*
 * Loads options from an ini section or from parameters, copies them onto the connection and opens
 * it, naming the route taken in the error when that fails.
 */
#include "mongo/MongoLogon.h"

#include "base/ParamList.h"
#include "platform/Exceptions.h"

namespace stilbrook {

void TMongoLogon::ApplyOptions() {
    connection_.Host = options_.Host;
    connection_.Port = options_.Port;
    connection_.Database = options_.Database;
    connection_.Username = options_.Username;
    connection_.Password = options_.Password;
}

bool TMongoLogon::Open(const std::string& how) {
    try {
        ApplyOptions();
        connection_.Open();
    } catch (const std::exception& error) {
        throw EStilbrook("Can not via " + how + " login database " + options_.Database + ". " +
                         error.what());
    }
    // A failed open has raised by now, so false means the client was built but the ping went
    // unanswered.
    return connection_.IsConnected();
}

bool TMongoLogon::LogonFromIni(const std::string& fileName, const std::string& section) {
    // Runs outside any try, so a loading error reaches the caller without the login prefix.
    options_.LoadFromIni(fileName, section);
    return Open("ini");
}

bool TMongoLogon::LogonFromParams(const TParamList& params) {
    try {
        options_.LoadFromParams(params);
    } catch (const std::exception& error) {
        throw EStilbrook("Can not via cmd login database " + options_.Database + ". " + error.what());
    }
    // Kept outside the try, since Open adds the prefix itself and it would otherwise appear twice.
    return Open("cmd");
}

}  // namespace stilbrook
