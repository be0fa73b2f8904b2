#include "TdsTestServer.h"

#include <cstdlib>
#include <stdexcept>

namespace stilbrook::tds::testing {

TdsTestServer::TdsTestServer(const std::vector<std::string>& extraArguments) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tds-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dataDir_ = pattern;
    using stilbrook::testing::TestServerProcess;
    std::vector<std::string> arguments{"--data", dataDir_.string(), "--login", std::string(kUser) + ":" + kPassword};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    process_ = std::make_unique<TestServerProcess>(TestServerProcess::BuiltServer("tds/tds-test-server"), arguments);
}

TdsTestServer::~TdsTestServer() {
    process_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

}  // namespace stilbrook::tds::testing
