#pragma once

#include <stdexcept>
#include <string>

namespace stilbrook::mongoserver {

/// A command failure as MongoDB reports it: {ok: 0, errmsg, code, codeName}.
class CommandError : public std::runtime_error {
public:
    CommandError(int code, std::string codeName, const std::string& message)
        : std::runtime_error(message), code_(code), codeName_(std::move(codeName)) {}

    int Code() const { return code_; }
    const std::string& CodeName() const { return codeName_; }

    static CommandError BadValue(const std::string& message) { return {2, "BadValue", message}; }
    static CommandError TypeMismatch(const std::string& message) { return {14, "TypeMismatch", message}; }
    static CommandError FailedToParse(const std::string& message) { return {9, "FailedToParse", message}; }
    static CommandError NamespaceNotFound(const std::string& message) { return {26, "NamespaceNotFound", message}; }

private:
    int code_;
    std::string codeName_;
};

}  // namespace stilbrook::mongoserver
