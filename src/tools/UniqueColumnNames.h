#pragma once

#include <string>
#include <vector>

namespace stilbrook {

/// Gives out the column names of a table design, each unique among those
/// already given out (letter case ignored, as SQL Server compares names).
/// A repeated name is cut to leave room for "_" and a three-digit counter
/// within `maxNameLength`; the counter continues a numeric "_" suffix the
/// name already carries (qty_7 -> qty_008) and otherwise starts at 001.
class TUniqueColumnNames {
public:
    explicit TUniqueColumnNames(int maxNameLength) : maxNameLength_(maxNameLength) {}

    /// `name` itself when it is new, else its numbered form; remembered.
    std::string Add(const std::string& name);

private:
    bool Used(const std::string& name) const;

    int maxNameLength_;
    std::vector<std::string> names_;
};

}  // namespace stilbrook
