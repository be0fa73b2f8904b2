#pragma once

#include <string>
#include <vector>

namespace stilbrook {

/// The texts of "--help" and "--version".
class TUsage {
public:
    /// True when the parameters ask for help or the version instead of a run.
    static bool IsInformationRequest(const std::vector<std::string>& parameters);
    /// The text to print for such a request ("--help" wins over "--version").
    static std::string InformationText(const std::vector<std::string>& parameters,
                                       const std::string& appName);
    static std::string HelpText(const std::string& appName);
    static std::string VersionText(const std::string& appName);
};

}  // namespace stilbrook
