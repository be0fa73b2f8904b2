/*
 * Carries out each store operation as a full pass over the settings file: the text is read under a
 * lock, parsed into a TSettingsDocument, and then queried or changed there. Queries go through
 * ReadDocument with a shared lock, changes through ChangeDocument with an exclusive one. The store
 * object keeps only the file path, so nothing is cached between calls, and two queries in a row
 * may see different contents if another process writes in between.
 */
#include "platform/SettingsStore.h"

#include <filesystem>
#include <functional>

#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "platform/FileLock.h"
#include "platform/SettingsDocument.h"
#include "platform/TextUtil.h"
#include "platform/UserFolders.h"

namespace stilbrook {

namespace {

std::string LockFilePath(const std::string& filePath) { return filePath + ".lock"; }

TSettingsDocument ReadDocument(const std::string& filePath) {
    std::filesystem::path folder = std::filesystem::path(filePath).parent_path();
    std::error_code error;
    // The lock file sits beside the settings file, so without the folder there is nothing to lock
    // or read. Returning an empty document here also keeps a mere query from creating folders. A
    // bare file name has no parent path and skips the test.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        return TSettingsDocument();
    }
    FileLock lock(LockFilePath(filePath), FileLock::Mode::Shared);
    std::optional<std::string> text = ReadFileIfExists(filePath);
    return text ? TSettingsDocument(*text) : TSettingsDocument();
}

// Reads, changes and writes back under one exclusive lock, so a change made
// by another process in between is never overwritten.
void ChangeDocument(const std::string& filePath, const std::function<bool(TSettingsDocument&)>& change) {
    std::filesystem::path folder = std::filesystem::path(filePath).parent_path();
    std::error_code error;
    // create_directories also returns false when the folder already exists, so only a set error
    // code means failure.
    if (!folder.empty() && !std::filesystem::create_directories(folder, error) && error) {
        throw EInOutError("Cannot create \"" + folder.string() + "\": " + error.message());
    }
    FileLock lock(LockFilePath(filePath), FileLock::Mode::Exclusive);
    std::optional<std::string> text = ReadFileIfExists(filePath);
    TSettingsDocument document = text ? TSettingsDocument(*text) : TSettingsDocument();
    // The callback reports whether it changed the document. On false, as when deleting a key that
    // is not there, the file is not rewritten.
    if (change(document)) {
        ReplaceFileAtomically(filePath, document.Text());
    }
}

}  // namespace

TSettingsStore::TSettingsStore() : filePath_(DefaultFilePath()) {}

TSettingsStore::TSettingsStore(std::string filePath) : filePath_(std::move(filePath)) {}

std::string TSettingsStore::DefaultFilePath() { return ConfigFolder() + "/Veltrane/settings.ini"; }

bool TSettingsStore::KeyExists(const std::string& keyPath) const {
    return ReadDocument(filePath_).HasKey(keyPath);
}

void TSettingsStore::CreateKey(const std::string& keyPath) {
    ChangeDocument(filePath_, [&](TSettingsDocument& d) { return d.CreateKey(keyPath); });
}

void TSettingsStore::DeleteKey(const std::string& keyPath) {
    ChangeDocument(filePath_, [&](TSettingsDocument& d) { return d.DeleteKey(keyPath); });
}

std::vector<std::string> TSettingsStore::GetKeyNames(const std::string& keyPath) const {
    return ReadDocument(filePath_).SubKeyNames(keyPath);
}

bool TSettingsStore::ValueExists(const std::string& keyPath, const std::string& name) const {
    // Tests presence, not content: a value holding empty text still exists.
    return ReadDocument(filePath_).Value(keyPath, name).has_value();
}

std::optional<std::string> TSettingsStore::ReadString(const std::string& keyPath, const std::string& name) const {
    return ReadDocument(filePath_).Value(keyPath, name);
}

void TSettingsStore::WriteString(const std::string& keyPath, const std::string& name, const std::string& value) {
    ChangeDocument(filePath_, [&](TSettingsDocument& d) { return d.SetValue(keyPath, name, value); });
}

std::optional<long long> TSettingsStore::ReadInteger(const std::string& keyPath, const std::string& name) const {
    std::optional<std::string> text = ReadString(keyPath, name);
    long long value = 0;
    // Text that is not a whole number in the range of long long reads the same as a missing value,
    // so the caller can apply one default for both.
    if (text && TryParseInt64(*text, value)) {
        return value;
    }
    return std::nullopt;
}

void TSettingsStore::WriteInteger(const std::string& keyPath, const std::string& name, long long value) {
    WriteString(keyPath, name, std::to_string(value));
}

void TSettingsStore::DeleteValue(const std::string& keyPath, const std::string& name) {
    ChangeDocument(filePath_, [&](TSettingsDocument& d) { return d.DeleteValue(keyPath, name); });
}

std::vector<std::string> TSettingsStore::GetValueNames(const std::string& keyPath) const {
    return ReadDocument(filePath_).ValueNames(keyPath);
}

}  // namespace stilbrook
