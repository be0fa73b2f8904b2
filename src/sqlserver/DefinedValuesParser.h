#pragma once

#include <string>
#include <utility>
#include <vector>

namespace stilbrook {

/// The substitutions of an SQL window's script: a line holding
/// "DEFINE name=value ..." defines names (blanks around "=" allowed, double
/// quotes group a value with blanks), and every "&&name" in the script that
/// names a definition becomes its value. The definition lines stay in the
/// script; a reference to no definition stays as it is.
class TDefinedValuesParser {
public:
    explicit TDefinedValuesParser(std::string script);

    /// The definitions, in the order they were found (a later one of the
    /// same name wins when substituting).
    const std::vector<std::pair<std::string, std::string>>& Definitions() const { return definitions_; }
    /// The script with every reference to a definition replaced.
    std::string Substituted() const;

private:
    void ReadDefinitions();
    const std::string* Find(const std::string& name) const;

    std::string script_;
    std::vector<std::pair<std::string, std::string>> definitions_;
};

}  // namespace stilbrook
