#pragma once

#include <exception>
#include <functional>
#include <string>

namespace stilbrook {

class TUniConnection;

/// Runs a piece of the desktop's work (a query of the SQL window, a refresh
/// of the source tree) on a connection whose server may have gone away
/// since it was last used: restarted, or the link dropped. When the work
/// fails because the link is gone, the connection logs on again once; work
/// that only reads runs once more, a script does not (part of it may have
/// run), and either way the user is told in words what happened.
class TReconnectingRun {
public:
    explicit TReconnectingRun(TUniConnection& connection) : connection_(connection) {}

    /// Raises what the work raised, or, for a lost link, a message that
    /// names the server and says whether the connection is open again.
    void Run(const std::function<void()>& work, bool repeatable);
    /// What the status line should say after `Run`: that the connection was
    /// lost and opened again; empty when nothing of the kind happened.
    const std::string& Notice() const { return notice_; }

    /// Whether `error`, raised by work on `connection`, means that the link
    /// to the server is gone: SQLSTATE class 08 (a communication link
    /// failure, a connection that is not open), or a session the driver now
    /// knows to be dead, which FreeTDS reports only as "Unknown error".
    static bool IsLinkFailure(const std::exception& error, const TUniConnection& connection);

private:
    std::string Lost() const;

    TUniConnection& connection_;
    std::string notice_;
};

}  // namespace stilbrook
