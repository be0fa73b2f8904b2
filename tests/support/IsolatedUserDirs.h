#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace stilbrook::test {

/// Points HOME and the XDG folders at a fresh temporary home for the life of
/// the object, so that settings, data folders and logs of a test never touch
/// the real user's files.
class IsolatedUserDirs {
public:
    IsolatedUserDirs()
        : home_(dir_.Path()),
          config_(dir_.File(".config")),
          data_(dir_.File(".local/share")),
          homeEnv_("HOME", home_),
          configEnv_("XDG_CONFIG_HOME", config_),
          dataEnv_("XDG_DATA_HOME", data_) {}

    const std::string& Home() const { return home_; }
    const std::string& ConfigHome() const { return config_; }
    const std::string& DataHome() const { return data_; }
    std::string File(const std::string& name) const { return dir_.File(name); }
    /// The same home for a child process.
    std::vector<std::pair<std::string, std::string>> Environment() const {
        return {{"HOME", home_}, {"XDG_CONFIG_HOME", config_}, {"XDG_DATA_HOME", data_}};
    }

private:
    TempDir dir_;
    std::string home_;
    std::string config_;
    std::string data_;
    ScopedEnv homeEnv_;
    ScopedEnv configEnv_;
    ScopedEnv dataEnv_;
};

}  // namespace stilbrook::test
