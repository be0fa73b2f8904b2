// mongo-test-server: a MongoDB wire-protocol server over in-memory storage,
// used by the tests and the demo in place of a real MongoDB.
#include "Server.h"
#include "ServerOptions.h"

#include <iostream>
#include <stdexcept>

int main(int argc, char** argv) {
    using namespace stilbrook::mongoserver;
    ServerOptions options;
    try {
        options = ServerOptions::Parse(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "mongo-test-server: " << e.what() << '\n' << ServerOptions::Usage() << '\n';
        return 2;
    }
    try {
        Server server(std::move(options));
        return server.Run();
    } catch (const std::exception& e) {
        std::cerr << "mongo-test-server: " << e.what() << '\n';
        return 1;
    }
}
