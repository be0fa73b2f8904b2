/*
 * Keeps an INI text as a list of lines, each with its own line end, so lines that are not edited
 * are written back as they were read. Parsing files each line under the latest section header, or
 * in the preamble before the first one. Lookups take the first section and first key that match by
 * SameText; edits replace, insert or remove single lines, and Text joins everything again.
 */
#include "platform/IniDocument.h"

#include <algorithm>
#include <utility>

#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

bool IsCommentOrBlank(std::string_view trimmed) {
    return trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
}

// Text after the bracket is ignored: "[ Main ] x" names "Main". Without a closing bracket the rest
// of the line is the name.
std::string_view SectionNameOf(std::string_view trimmedHeader) {
    std::string_view inner = trimmedHeader.substr(1);
    return TrimView(inner.substr(0, inner.find(']')));
}

// Splits at the first '=', so "a=b=c" has the value "b=c".
std::string_view ValueOf(const std::string& entryText) {
    return TrimView(std::string_view(entryText).substr(entryText.find('=') + 1));
}

}  // namespace

TIniDocument::TIniDocument(std::string_view text) {
    bool eolSeen = false;
    std::size_t start = 0;
    while (start < text.size()) {
        // Files from old Mac editors end their lines with CR alone.
        std::size_t end = text.find_first_of("\r\n", start);
        std::string_view content = text.substr(start, end == std::string_view::npos ? end : end - start);
        Line line;
        if (end != std::string_view::npos) {
            // A CR as the very last character is handled too: substr then yields one character,
            // which is not "\r\n".
            line.eol = text.substr(end, 2) == "\r\n" ? "\r\n" : std::string(1, text[end]);
            // The first line end found becomes the one used for lines added later.
            if (!eolSeen) {
                newLineEol_ = line.eol;
                eolSeen = true;
            }
        }
        start = end == std::string_view::npos ? text.size() : end + line.eol.size();
        line.text = std::string(content);
        AddLine(std::move(line));
    }
}

void TIniDocument::AddLine(Line line) {
    std::string_view trimmed = TrimView(line.text);
    if (!trimmed.empty() && trimmed.front() == '[') {
        // The name must be copied before the line is moved, since `trimmed` looks into line.text.
        // Braces guarantee this by evaluating left to right.
        sections_.push_back(Section{std::string(SectionNameOf(trimmed)), std::move(line), {}});
        return;
    }
    std::size_t eq = line.text.find('=');
    // Comments, blank lines and lines without '=' keep an empty key. They are written back, but
    // key lookups pass over them.
    if (!IsCommentOrBlank(trimmed) && eq != std::string::npos) {
        line.key = Trim(std::string_view(line.text).substr(0, eq));
    }
    (sections_.empty() ? preamble_ : sections_.back().body).push_back(std::move(line));
}

std::string TIniDocument::Text() const {
    std::size_t size = 0;
    // Two bytes allow for the longest line end, "\r\n".
    auto measure = [&size](const Line& line) { size += line.text.size() + 2; };
    std::for_each(preamble_.begin(), preamble_.end(), measure);
    for (const Section& section : sections_) {
        measure(section.header);
        std::for_each(section.body.begin(), section.body.end(), measure);
    }
    std::string out;
    out.reserve(size);
    // A line that lacked its line end was the last one of the file; once
    // lines follow it, it needs one.
    bool lineOpen = false;
    auto append = [&](const Line& line) {
        if (lineOpen) {
            out += newLineEol_;
        }
        out += line.text;
        out += line.eol;
        lineOpen = line.eol.empty();
    };
    std::for_each(preamble_.begin(), preamble_.end(), append);
    for (const Section& section : sections_) {
        append(section.header);
        std::for_each(section.body.begin(), section.body.end(), append);
    }
    return out;
}

const TIniDocument::Section* TIniDocument::FindSection(std::string_view name) const {
    auto it = std::find_if(sections_.begin(), sections_.end(),
                           [name](const Section& s) { return SameText(s.name, name); });
    return it == sections_.end() ? nullptr : &*it;
}

TIniDocument::Section* TIniDocument::FindSection(std::string_view name) {
    // Casting const away is allowed here because this overload runs only on a non-const document.
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

std::size_t TIniDocument::EntryIndex(const Section& section, std::string_view key) {
    auto it = std::find_if(section.body.begin(), section.body.end(), [key](const Line& line) {
        return !line.key.empty() && SameText(line.key, key);
    });
    return it == section.body.end() ? kNone : static_cast<std::size_t>(it - section.body.begin());
}

std::optional<std::string_view> TIniDocument::Value(std::string_view section,
                                                    std::string_view key) const {
    const Section* found = FindSection(section);
    std::size_t index = found ? EntryIndex(*found, key) : kNone;
    if (index == kNone) {
        return std::nullopt;
    }
    // The result is a view into the stored line, so it must be copied before that line is changed
    // or removed.
    return ValueOf(found->body[index].text);
}

// The value is stored as given, while reading trims it: " x " is written with its blanks but read
// back as "x".
TIniDocument::Line TIniDocument::MakeEntry(std::string_view key, std::string_view value,
                                           const std::string& eol) {
    Line line;
    line.key = Trim(key);
    line.text.reserve(line.key.size() + 1 + value.size());
    line.text.append(line.key).append("=").append(value);
    line.eol = eol;
    return line;
}

std::size_t TIniDocument::InsertPosition(const Section& section) {
    // After the section's last key, so comments and blank lines that lead
    // into the next section stay in front of it.
    const auto& body = section.body;
    auto lastEntry = std::find_if(body.rbegin(), body.rend(),
                                  [](const Line& line) { return !line.key.empty(); });
    // A section without keys takes its first one after its last non-blank line, such as a comment
    // under the header.
    if (lastEntry == body.rend()) {
        lastEntry = std::find_if(body.rbegin(), body.rend(),
                                 [](const Line& line) { return !TrimView(line.text).empty(); });
    }
    // The distance from a reverse iterator to rend() is the index just past its element: with a
    // key at 0 and two blank lines after it, the result is 1. If nothing was found it is 0, right
    // below the header.
    return static_cast<std::size_t>(body.rend() - lastEntry);
}

void TIniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    Section* target = FindSection(section);
    if (!target) {
        Line header{"[" + Trim(section) + "]", newLineEol_, {}};
        sections_.push_back(Section{Trim(section), std::move(header), {}});
        // Taken after the push, which may move the sections in memory.
        target = &sections_.back();
    }
    if (std::size_t index = EntryIndex(*target, key); index != kNone) {
        Line& line = target->body[index];
        // Keeps the key's existing spelling and the line's own end, but not blanks around '=':
        // "Port = 1" set to 2 becomes "Port=2".
        line = MakeEntry(line.key, value, line.eol);
        return;
    }
    auto position = target->body.begin() + static_cast<std::ptrdiff_t>(InsertPosition(*target));
    target->body.insert(position, MakeEntry(key, value, newLineEol_));
}

bool TIniDocument::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

std::vector<std::string> TIniDocument::SectionNames() const {
    std::vector<std::string> names;
    for (const Section& section : sections_) {
        // Of sections with the same name only the first is listed, as lookups reach no other;
        // comparing addresses tells them apart.
        if (FindSection(section.name) == &section) {
            names.push_back(section.name);
        }
    }
    return names;
}

std::vector<std::string> TIniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    const Section* found = FindSection(section);
    if (!found) {
        return names;
    }
    for (const Line& line : found->body) {
        // A repeated key is listed once, in the spelling of its first line.
        if (!line.key.empty() && &found->body[EntryIndex(*found, line.key)] == &line) {
            names.push_back(line.key);
        }
    }
    return names;
}

void TIniDocument::EraseSection(std::string_view section) {
    // Removes every section of that name with its comments; dropping only the first would bring a
    // later duplicate into view.
    std::erase_if(sections_, [section](const Section& s) { return SameText(s.name, section); });
}

void TIniDocument::DeleteKey(std::string_view section, std::string_view key) {
    if (Section* found = FindSection(section)) {
        // All lines with the key go: with "a=1" and "a=2", removing just the first would make the
        // value 2 instead of absent.
        std::erase_if(found->body, [key](const Line& line) {
            return !line.key.empty() && SameText(line.key, key);
        });
    }
}

}  // namespace stilbrook
