#include "session/RecentList.h"

#include <algorithm>

#include "platform/SettingsStore.h"

namespace stilbrook {

namespace {

std::string ValueName(std::size_t position) { return "Item" + std::to_string(position); }

}  // namespace

void TRecentList::Activate() {
    if (keyPath_.empty()) return;
    TSettingsStore().CreateKey(keyPath_);
}

std::vector<std::string> TRecentList::Items() const {
    std::vector<std::string> names;
    if (keyPath_.empty()) return names;
    TSettingsStore store;
    for (std::size_t i = 0; i < kCapacity; ++i) {
        auto name = store.ReadString(keyPath_, ValueName(i));
        if (!name) break;
        names.push_back(*name);
    }
    return names;
}

void TRecentList::Add(const std::string& name) {
    if (keyPath_.empty() || name.empty()) return;
    auto names = Items();
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    names.insert(names.begin(), name);
    if (names.size() > kCapacity) names.resize(kCapacity);
    Store(names);
}

void TRecentList::Store(const std::vector<std::string>& names) {
    TSettingsStore store;
    for (std::size_t i = 0; i < kCapacity; ++i) {
        if (i < names.size()) {
            store.WriteString(keyPath_, ValueName(i), names[i]);
        } else if (store.ValueExists(keyPath_, ValueName(i))) {
            store.DeleteValue(keyPath_, ValueName(i));
        }
    }
}

}  // namespace stilbrook
