#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stilbrook {

/// The lines of an INI text, kept as they were read so that writing a value
/// changes one line and leaves every other byte alone. Sections and keys are
/// matched ignoring ASCII case; of duplicates, the first one counts.
class TIniDocument {
public:
    TIniDocument() = default;
    /// `text` is UTF-8 without byte-order mark; lines end in "\n", "\r\n" or "\r".
    explicit TIniDocument(std::string_view text);

    /// The full text; lines keep their own line ends, new lines get the
    /// style of the first line end that was read ("\n" for a new text).
    std::string Text() const;

    /// The trimmed value, or nothing when the section or key is absent.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool HasSection(std::string_view section) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

private:
    struct Line {
        std::string text;
        std::string eol;
        std::string key;  ///< trimmed key of a "key=value" line, empty otherwise
    };
    struct Section {
        std::string name;
        Line header;
        std::vector<Line> body;
    };

    static Line MakeEntry(std::string_view key, std::string_view value, const std::string& eol);
    void AddLine(Line line);
    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static std::size_t EntryIndex(const Section& section, std::string_view key);
    static std::size_t InsertPosition(const Section& section);

    std::vector<Line> preamble_;
    std::vector<Section> sections_;
    std::string newLineEol_ = "\n";
};

}  // namespace stilbrook
