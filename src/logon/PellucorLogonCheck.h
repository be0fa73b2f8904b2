#pragma once

#include <string>

namespace stilbrook {

/// The "Ok" rule of the two-server logon dialog: both connections must be
/// open before it closes.
class TPellucorLogonCheck {
public:
    /// The tab to show (0 source, 1 target) and why, or -1 when both are open.
    struct TProblem {
        int Tab = -1;
        std::string Message;
    };

    static TProblem Check(bool sourceConnected, bool targetConnected, const std::string& providerName) {
        if (!sourceConnected) return {0, "Please log on to source " + providerName};
        if (!targetConnected) return {1, "Please log on to MongoDB"};
        return {};
    }
};

}  // namespace stilbrook
