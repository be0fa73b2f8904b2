#pragma once

#include <optional>
#include <string>

namespace stilbrook::mongoserver {

/// The command line: --port N [--auth USER:PASSWORD] [--data FILE] [--host 127.0.0.1]
/// [--latency-ms N].
struct ServerOptions {
    int port = -1;
    std::string host = "127.0.0.1";
    std::optional<std::string> user;
    std::string password;
    std::optional<std::string> dataFile;
    /// Each reply waits this long before it is sent, as over a real network.
    int latencyMs = 0;

    /// Throws std::invalid_argument with a message for the user.
    static ServerOptions Parse(int argc, char** argv);
    static const char* Usage();
};

}  // namespace stilbrook::mongoserver
