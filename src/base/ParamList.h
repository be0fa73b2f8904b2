#pragma once

#include <map>
#include <string>
#include <vector>

namespace stilbrook {

/// The name=value parameters of a command line. Names are matched ignoring
/// case, values are trimmed, the first occurrence of a name wins, and a
/// parameter without "=" matches no name.
class TParamList {
public:
    TParamList() = default;
    explicit TParamList(std::vector<std::string> params) : params_(std::move(params)) {}

    const std::vector<std::string>& Params() const { return params_; }
    /// The trimmed value of `name`; empty when absent.
    std::string Value(const std::string& name) const;
    /// The value of `name`, or of `fallback` when that is empty.
    std::string Value(const std::string& name, const std::string& fallback) const;
    /// Gives `name` a value that was not on the command line (a password
    /// read from a file): it wins over the parameters, is kept as it is
    /// (blanks included) and, even when empty, stops the fallback.
    void Set(const std::string& name, const std::string& value);

private:
    std::vector<std::string> params_;
    /// Keyed by the lower-case name.
    std::map<std::string, std::string> set_;
};

}  // namespace stilbrook
