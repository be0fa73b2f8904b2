#pragma once

#include <memory>
#include <string>

namespace stilbrook {

class TConvertOutputer;
class TConvertSession;
class TSessionExecutor;

/// What the rest of the system asks of the session object factory without
/// knowing the product: is a file a session file, and load one.
class TSessionObjectFactory {
public:
    virtual ~TSessionObjectFactory() = default;

    virtual bool IsSessionFile(const std::string& fileName) const = 0;
    virtual std::unique_ptr<TConvertSession> LoadSession(const std::string& fileName) = 0;
    virtual std::unique_ptr<TSessionExecutor> NewExecutor() = 0;
    /// The outputer of a command-line run, writing to `logFile`.
    virtual std::unique_ptr<TConvertOutputer> NewLogOutputer(const std::string& sessionFile,
                                                             const std::string& logFile) = 0;
};

}  // namespace stilbrook
