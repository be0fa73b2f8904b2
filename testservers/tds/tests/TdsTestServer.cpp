#include "TdsTestServer.h"

#include <cstdlib>
#include <stdexcept>

namespace stilbrook::tds::testing {

TdsTestServer::TdsTestServer(const std::vector<std::string>& extraArguments) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tds-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dataDir_ = pattern;
    using stilbrook::testing::TestServerProcess;
    arguments_ = {"--data", dataDir_.string(), "--login", std::string(kUser) + ":" + kPassword};
    arguments_.insert(arguments_.end(), extraArguments.begin(), extraArguments.end());
    process_ = std::make_unique<TestServerProcess>(TestServerProcess::BuiltServer("tds/tds-test-server"), arguments_);
}

int TdsTestServer::Restart() {
    using stilbrook::testing::TestServerProcess;
    int status = process_->Stop();
    process_ = std::make_unique<TestServerProcess>(TestServerProcess::BuiltServer("tds/tds-test-server"), arguments_);
    return status;
}

TdsTestServer::~TdsTestServer() {
    process_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

}  // namespace stilbrook::tds::testing
