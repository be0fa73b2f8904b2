/*
 * Turns the command line into server settings, reading options as name and value pairs and
 * throwing std::invalid_argument with a printable message on bad input.
 */
#include "ServerOptions.h"

#include <stdexcept>

#include <arpa/inet.h>

namespace stilbrook::mongoserver {

namespace {

/// A whole decimal number from `min` to `max`; throws naming the option otherwise.
int ParseNumber(const std::string& option, const std::string& value, int min, int max) {
    size_t used = 0;
    // Starts out of range, so a conversion that throws is rejected by the check below, even for an
    // empty value, where `used` equals the size.
    int number = min - 1;
    try {
        number = std::stoi(value, &used);
    } catch (const std::exception&) {
    }
    // `used` catches trailing text: "80x" parses as 80 but uses only 2 of 3 characters.
    if (used != value.size() || number < min || number > max) {
        throw std::invalid_argument("bad " + option.substr(2) + ": " + value);
    }
    return number;
}

// The whole 127.x.x.x block passes; names and IPv6 addresses do not parse and give false.
bool IsLoopback(const std::string& host) {
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

const char* ServerOptions::Usage() {
    return "usage: mongo-test-server --port N [--auth USER:PASSWORD] [--data FILE] [--host 127.0.0.1] [--latency-ms N]";
}

ServerOptions ServerOptions::Parse(int argc, char** argv) {
    ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Checked before the name, so an unknown option in last place is reported as lacking a
        // value.
        if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
        std::string value = argv[++i];
        if (arg == "--port") {
            options.port = ParseNumber(arg, value, 0, 65535);
        } else if (arg == "--latency-ms") {
            options.latencyMs = ParseNumber(arg, value, 0, 60000);
        } else if (arg == "--auth") {
            // Splits at the first colon: "bob:a:b" gives user "bob" and password "a:b". The
            // password may be empty, the user may not.
            auto colon = value.find(':');
            if (colon == std::string::npos || colon == 0) throw std::invalid_argument("--auth needs USER:PASSWORD");
            options.user = value.substr(0, colon);
            options.password = value.substr(colon + 1);
        } else if (arg == "--data") {
            options.dataFile = value;
        } else if (arg == "--host") {
            // Test fixture only: it must never listen beyond this machine.
            if (value == "localhost") value = "127.0.0.1";
            if (!IsLoopback(value)) throw std::invalid_argument("--host must be a loopback address: " + value);
            options.host = value;
        } else {
            throw std::invalid_argument("unknown option: " + arg);
        }
    }
    // The default of -1 lies outside the accepted range, so it reveals a missing --port.
    if (options.port < 0) throw std::invalid_argument("--port is required");
    return options;
}

}  // namespace stilbrook::mongoserver
