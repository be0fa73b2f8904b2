#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace stilbrook {

/// A most-recently-used list of file names kept under one key of the per-user
/// settings store, most recent first. Adding a listed name moves it to the front.
class TRecentList {
public:
    static constexpr std::size_t kCapacity = 10;

    TRecentList() = default;
    explicit TRecentList(std::string keyPath) : keyPath_(std::move(keyPath)) {}

    const std::string& KeyPath() const { return keyPath_; }
    void SetKeyPath(const std::string& keyPath) { keyPath_ = keyPath; }
    /// Creates the key when missing.
    void Activate();
    void Add(const std::string& name);
    std::vector<std::string> Items() const;

private:
    void Store(const std::vector<std::string>& names);

    std::string keyPath_;
};

}  // namespace stilbrook
