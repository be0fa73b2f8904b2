#pragma once

#include <optional>
#include <string>

namespace stilbrook::tds {

/// tds-test-server --port N --data DIR [--login USER:PASSWORD] [--host 127.0.0.1]
/// [--latency-ms N]
struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string dataDir;
    std::optional<std::string> user;
    std::string password;
    /// Each response waits this long before its first packet, as over a
    /// real network.
    int latencyMs = 0;

    /// Throws std::invalid_argument with a usage message.
    static ServerOptions Parse(int argc, char** argv);
};

}  // namespace stilbrook::tds
