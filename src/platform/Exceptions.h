#pragma once

#include <stdexcept>
#include <string>

namespace stilbrook {

/// Base of every failure this system raises; carries the fixed message.
class EStilbrook : public std::runtime_error {
public:
    explicit EStilbrook(const std::string& message) : std::runtime_error(message) {}
};

/// A silent abort: unwinds without anything being shown or logged.
class EAbort : public EStilbrook {
public:
    EAbort() : EStilbrook("Operation aborted") {}
};

/// A file that cannot be opened, read or written.
class EInOutError : public EStilbrook {
public:
    explicit EInOutError(const std::string& message) : EStilbrook(message) {}
};

/// A server that cannot be reached any more, after the retries it was worth:
/// the item cannot go on, and no row it was given counts as rejected.
class EConnectionLost : public EStilbrook {
public:
    explicit EConnectionLost(const std::string& message) : EStilbrook(message) {}
};

/// A list index out of range (malformed stored lists raise it on reading).
class EListError : public EStilbrook {
public:
    explicit EListError(const std::string& message) : EStilbrook(message) {}
};

}  // namespace stilbrook
