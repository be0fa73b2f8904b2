#pragma once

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

private:
    std::vector<std::string> params_;
};

}  // namespace stilbrook
