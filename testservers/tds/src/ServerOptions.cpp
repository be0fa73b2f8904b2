#include "ServerOptions.h"

#include <stdexcept>

namespace stilbrook::tds {

ServerOptions ServerOptions::Parse(int argc, char** argv) {
    const std::string usage = "usage: tds-test-server --port N --data DIR [--login USER:PASSWORD] [--host 127.0.0.1]";
    ServerOptions o;
    bool havePort = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) throw std::invalid_argument(usage);
        std::string v = argv[++i];
        if (a == "--port") {
            o.port = std::stoi(v);
            havePort = true;
        } else if (a == "--data") {
            o.dataDir = v;
        } else if (a == "--host") {
            o.host = v;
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
