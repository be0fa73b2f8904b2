#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace stilbrook {

/// An INI file held in memory: sections of key=value lines.
///
/// The rules callers rely on:
/// - Sections and keys are matched ignoring (ASCII) case.
/// - A key written for the first time is appended to its section, so a fresh
///   save lists keys in the order they were written; a section written for the
///   first time is appended at the end of the file.
/// - Writing an existing key replaces its value in place; every other line
///   (other keys, other sections, comments, blank lines) stays as it was.
/// - Keys and values are trimmed of surrounding blanks on reading; quotes in
///   values are kept as they are.
/// - Files are UTF-8; a file that starts with a UTF-16LE byte-order mark is
///   read as UTF-16LE and written back the same way. A UTF-8 BOM is kept.
/// - String values are cut to `MaxValueLength()` characters (code points) on
///   reading.
///
/// Changes stay in memory until `UpdateFile` writes the whole file.
class TIniFile {
public:
    /// Reads `fileName` when it exists; a missing file is an empty one.
    explicit TIniFile(std::string fileName);
    virtual ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    /// Decimal integer; an absent or unreadable value gives the default.
    long long ReadInteger(const std::string& section, const std::string& key,
                          long long defaultValue) const;
    /// Read as an integer, any non-zero value counting as true.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, long long value);
    /// Written as "1" or "0".
    void WriteBool(const std::string& section, const std::string& key, bool value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(const std::string& section) const;  ///< key names
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    /// Writes the file (creating it when missing). Throws EInOutError.
    void UpdateFile();

protected:
    /// Longest value `ReadString` returns, in characters.
    virtual std::size_t MaxValueLength() const { return 2047; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace stilbrook
