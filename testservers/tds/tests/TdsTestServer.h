#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestServerProcess.h"

namespace stilbrook::tds::testing {

/// A tds-test-server on a free loopback port over a fresh data folder,
/// removed again when the test ends.
class TdsTestServer {
public:
    static constexpr const char* kUser = "tester";
    static constexpr const char* kPassword = "S3cret!pw";

    /// `extraArguments` go to the server after the data folder and login.
    explicit TdsTestServer(const std::vector<std::string>& extraArguments = {});
    ~TdsTestServer();
    TdsTestServer(const TdsTestServer&) = delete;
    TdsTestServer& operator=(const TdsTestServer&) = delete;

    int Port() const { return process_->Port(); }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    /// Stops the server; returns its exit status.
    int Stop() { return process_->Stop(); }
    /// Stops the server and starts it again over the same data folder, on a
    /// new port; returns the old one's exit status.
    int Restart();

private:
    std::filesystem::path dataDir_;
    std::vector<std::string> arguments_;
    std::unique_ptr<stilbrook::testing::TestServerProcess> process_;
};

}  // namespace stilbrook::tds::testing
