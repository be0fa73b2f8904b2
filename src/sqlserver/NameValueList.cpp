/*
 * Keeps name=value entries in insertion order and finds them by a linear scan that ignores case.
 * Lookups and updates share that scan, so a name has at most one entry and keeps the spelling it
 * was first added with.
 */
#include "sqlserver/NameValueList.h"

#include "platform/TextUtil.h"

namespace stilbrook {

const TNameValueList::TEntry* TNameValueList::Find(const std::string& name) const {
    for (const auto& entry : entries_) {
        if (SameText(entry.first, name)) return &entry;
    }
    return nullptr;
}

std::string TNameValueList::Value(const std::string& name) const {
    const TEntry* entry = Find(name);
    return entry ? entry->second : std::string();
}

bool TNameValueList::Contains(const std::string& name) const { return Find(name) != nullptr; }

void TNameValueList::SetValue(const std::string& name, const std::string& value) {
    if (auto* entry = const_cast<TEntry*>(Find(name))) {
        // Only the value changes; position and spelling stay.
        entry->second = value;
        return;
    }
    entries_.emplace_back(name, value);
}

std::vector<std::string> TNameValueList::Lines() const {
    std::vector<std::string> lines;
    for (const auto& [name, value] : entries_) lines.push_back(name + "=" + value);
    return lines;
}

}  // namespace stilbrook
