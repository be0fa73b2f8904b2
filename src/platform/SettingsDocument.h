#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stilbrook {

/// The content of the settings file: keys in the order they were created,
/// each with its named values in the order they were first written.
///
/// On disk a key is a "[Software\Veltrane\Stilbrook]" line followed by its
/// "name=value" lines. Characters that would break that layout (line breaks
/// and other control characters, "%", and in names "=", "[", "]", ";", "\")
/// are written as %XX, and so are blanks at either end of a value, so hand
/// edits that trim lines do not change values.
class TSettingsDocument {
public:
    TSettingsDocument() = default;
    explicit TSettingsDocument(std::string_view text);
    std::string Text() const;

    /// "A\\B\\" and "\\A\\B" name the same key as "A\\B"; "" is the root.
    static std::vector<std::string> SplitPath(std::string_view keyPath);

    bool HasKey(std::string_view keyPath) const;
    /// The mutators report whether anything changed.
    bool CreateKey(std::string_view keyPath);
    bool DeleteKey(std::string_view keyPath);
    std::vector<std::string> SubKeyNames(std::string_view keyPath) const;

    std::optional<std::string> Value(std::string_view keyPath, std::string_view name) const;
    bool SetValue(std::string_view keyPath, std::string_view name, std::string_view value);
    bool DeleteValue(std::string_view keyPath, std::string_view name);
    std::vector<std::string> ValueNames(std::string_view keyPath) const;

private:
    using Path = std::vector<std::string>;
    struct Key {
        Path path;
        std::vector<std::pair<std::string, std::string>> values;
    };

    static bool SamePath(const Path& a, const Path& b);
    static bool IsWithin(const Path& path, const Path& ancestor);
    const Key* FindKey(const Path& path) const;
    std::size_t EnsureKey(const Path& path);  ///< index of the key, created with its parents

    std::vector<Key> keys_;
};

}  // namespace stilbrook
