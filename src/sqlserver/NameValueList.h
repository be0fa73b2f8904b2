#pragma once

#include <string>
#include <utility>
#include <vector>

namespace stilbrook {

/// An ordered list of name=value entries; names are matched ignoring case
/// (SQL Server names are case-insensitive under the usual collations).
class TNameValueList {
public:
    using TEntry = std::pair<std::string, std::string>;

    /// The value of `name`, empty when the name is not listed.
    std::string Value(const std::string& name) const;
    bool Contains(const std::string& name) const;
    /// Sets the value of `name`, appending the entry when it is new.
    void SetValue(const std::string& name, const std::string& value);
    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }
    std::size_t Size() const { return entries_.size(); }
    const std::vector<TEntry>& Entries() const { return entries_; }
    /// The entries as "name=value" texts.
    std::vector<std::string> Lines() const;

private:
    const TEntry* Find(const std::string& name) const;
    std::vector<TEntry> entries_;
};

}  // namespace stilbrook
