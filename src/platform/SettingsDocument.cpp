#include "platform/SettingsDocument.h"

#include <algorithm>

#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::string_view kNameSpecials = "%=[];\\";
constexpr std::string_view kFileHeader =
    "; Per-user settings of Veltrane programs. Written by the programs; %XX stands for\n"
    "; a character that cannot appear as it is (line breaks, \"%\", ...).\n";

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

void AppendEscaped(std::string& out, char c) {
    auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

std::string EscapeName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (IsControl(c) || kNameSpecials.find(c) != std::string_view::npos) {
            AppendEscaped(out, c);
        } else {
            out += c;
        }
    }
    return out;
}

std::string EscapeValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        bool atEdge = i == 0 || i + 1 == value.size();
        if (IsControl(c) || c == '%' || (atEdge && c == ' ')) {
            AppendEscaped(out, c);
        } else {
            out += c;
        }
    }
    return out;
}

// A "%" not followed by two hex digits stands for itself.
std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        int high = text[i] == '%' && i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> TSettingsDocument::SplitPath(std::string_view keyPath) {
    std::vector<std::string> segments = Split(keyPath, '\\');
    std::erase_if(segments, [](const std::string& s) { return s.empty(); });
    return segments;
}

TSettingsDocument::TSettingsDocument(std::string_view text) {
    std::size_t current = EnsureKey({});
    for (const std::string& raw : Split(text, '\n')) {
        std::string_view line = raw;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            Path path;
            for (const std::string& segment : SplitPath(line.substr(1, line.size() - 2))) {
                path.push_back(Unescape(segment));
            }
            current = EnsureKey(path);
        } else if (std::size_t eq = line.find('='); !line.starts_with(';') && eq != line.npos) {
            keys_[current].values.emplace_back(Unescape(line.substr(0, eq)), Unescape(line.substr(eq + 1)));
        }
    }
    // The root exists implicitly; keep it only when it holds values.
    if (keys_.front().values.empty()) {
        keys_.erase(keys_.begin());
    }
}

std::string TSettingsDocument::Text() const {
    std::string out(kFileHeader);
    for (const Key& key : keys_) {
        std::vector<std::string> segments;
        std::transform(key.path.begin(), key.path.end(), std::back_inserter(segments), EscapeName);
        out += "\n[" + Join(segments, "\\") + "]\n";
        for (const auto& [name, value] : key.values) {
            out += EscapeName(name) + "=" + EscapeValue(value) + "\n";
        }
    }
    return out;
}

bool TSettingsDocument::SamePath(const Path& a, const Path& b) {
    return a.size() == b.size() && IsWithin(a, b);
}

bool TSettingsDocument::IsWithin(const Path& path, const Path& ancestor) {
    return path.size() >= ancestor.size() &&
           std::equal(ancestor.begin(), ancestor.end(), path.begin(),
                      [](const std::string& x, const std::string& y) { return SameText(x, y); });
}

const TSettingsDocument::Key* TSettingsDocument::FindKey(const Path& path) const {
    auto it = std::find_if(keys_.begin(), keys_.end(), [&path](const Key& k) { return SamePath(k.path, path); });
    return it == keys_.end() ? nullptr : &*it;
}

std::size_t TSettingsDocument::EnsureKey(const Path& path) {
    // Parents first, so a key's sub-keys always follow it in creation order.
    for (std::size_t depth = path.empty() ? 0 : 1; depth <= path.size(); ++depth) {
        Path prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth));
        if (!FindKey(prefix)) {
            keys_.push_back(Key{std::move(prefix), {}});
        }
    }
    return static_cast<std::size_t>(FindKey(path) - keys_.data());
}

bool TSettingsDocument::HasKey(std::string_view keyPath) const {
    Path path = SplitPath(keyPath);
    return path.empty() || FindKey(path) != nullptr;
}

bool TSettingsDocument::CreateKey(std::string_view keyPath) {
    std::size_t before = keys_.size();
    Path path = SplitPath(keyPath);
    if (!path.empty()) {
        EnsureKey(path);
    }
    return keys_.size() != before;
}

bool TSettingsDocument::DeleteKey(std::string_view keyPath) {
    Path path = SplitPath(keyPath);
    if (path.empty()) {
        return false;  // the root itself cannot go
    }
    return std::erase_if(keys_, [&path](const Key& k) { return IsWithin(k.path, path); }) > 0;
}

std::vector<std::string> TSettingsDocument::SubKeyNames(std::string_view keyPath) const {
    Path path = SplitPath(keyPath);
    std::vector<std::string> names;
    for (const Key& key : keys_) {
        if (key.path.size() == path.size() + 1 && IsWithin(key.path, path)) {
            names.push_back(key.path.back());
        }
    }
    return names;
}

std::optional<std::string> TSettingsDocument::Value(std::string_view keyPath, std::string_view name) const {
    const Key* key = FindKey(SplitPath(keyPath));
    if (!key) {
        return std::nullopt;
    }
    for (const auto& [valueName, value] : key->values) {
        if (SameText(valueName, name)) {
            return value;
        }
    }
    return std::nullopt;
}

bool TSettingsDocument::SetValue(std::string_view keyPath, std::string_view name, std::string_view value) {
    Key& key = keys_[EnsureKey(SplitPath(keyPath))];
    auto it = std::find_if(key.values.begin(), key.values.end(),
                           [name](const auto& entry) { return SameText(entry.first, name); });
    if (it == key.values.end()) {
        key.values.emplace_back(std::string(name), std::string(value));
        return true;
    }
    if (it->second == value) {
        return false;
    }
    it->second = value;
    return true;
}

bool TSettingsDocument::DeleteValue(std::string_view keyPath, std::string_view name) {
    Path path = SplitPath(keyPath);
    auto key = std::find_if(keys_.begin(), keys_.end(), [&path](const Key& k) { return SamePath(k.path, path); });
    if (key == keys_.end()) {
        return false;
    }
    return std::erase_if(key->values, [name](const auto& entry) { return SameText(entry.first, name); }) > 0;
}

std::vector<std::string> TSettingsDocument::ValueNames(std::string_view keyPath) const {
    std::vector<std::string> names;
    if (const Key* key = FindKey(SplitPath(keyPath))) {
        for (const auto& entry : key->values) {
            names.push_back(entry.first);
        }
    }
    return names;
}

}  // namespace stilbrook
