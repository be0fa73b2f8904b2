#include "ServerOptions.h"

#include <stdexcept>

namespace stilbrook::tds {

namespace {

/// A whole decimal number from `min` to `max`; throws `usage` otherwise.
int ParseNumber(const std::string& value, int min, int max, const std::string& usage) {
    size_t used = 0;
    int number = min - 1;
    try {
        number = std::stoi(value, &used);
    } catch (const std::exception&) {
    }
    if (used != value.size() || number < min || number > max) throw std::invalid_argument(usage);
    return number;
}

}  // namespace

ServerOptions ServerOptions::Parse(int argc, char** argv) {
    const std::string usage =
        "usage: tds-test-server --port N --data DIR [--login USER:PASSWORD] [--host 127.0.0.1] [--latency-ms N]";
    ServerOptions o;
    bool havePort = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) throw std::invalid_argument(usage);
        std::string v = argv[++i];
        if (a == "--port") {
            o.port = ParseNumber(v, 0, 65535, usage);
            havePort = true;
        } else if (a == "--data") {
            o.dataDir = v;
        } else if (a == "--host") {
            o.host = v;
        } else if (a == "--latency-ms") {
            o.latencyMs = ParseNumber(v, 0, 60000, usage);
        } else if (a == "--login") {
            auto colon = v.find(':');
            if (colon == std::string::npos) throw std::invalid_argument(usage);
            o.user = v.substr(0, colon);
            o.password = v.substr(colon + 1);
        } else {
            throw std::invalid_argument(usage);
        }
    }
    if (!havePort || o.dataDir.empty() || o.port < 0 || o.port > 65535) throw std::invalid_argument(usage);
    return o;
}

}  // namespace stilbrook::tds
