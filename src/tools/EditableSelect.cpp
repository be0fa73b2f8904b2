#include "tools/EditableSelect.h"

#include <regex>
#include <vector>

#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

// A name as the select may spell it: plain, [bracketed] or "quoted".
const std::string kName = R"((?:[A-Za-z_@#][\w@#$]*|\[[^\]]+\]|"[^"]+"))";

std::string Unquote(const std::string& name) {
    if (name.size() >= 2 && ((name.front() == '[' && name.back() == ']') || (name.front() == '"' && name.back() == '"'))) {
        std::string inner = name.substr(1, name.size() - 2);
        return name.front() == '[' ? ReplaceAll(inner, "]]", "]") : inner;
    }
    return name;
}

bool HasWord(const std::string& lower, const char* word) {
    return std::regex_search(lower, std::regex(std::string("\\b") + word + "\\b"));
}

int CountWord(const std::string& lower, const char* word) {
    std::regex pattern(std::string("\\b") + word + "\\b");
    return static_cast<int>(std::distance(std::sregex_iterator(lower.begin(), lower.end(), pattern), std::sregex_iterator()));
}

bool PlainColumnList(const std::string& list) {
    static const std::regex item("^\\s*(?:" + kName + "\\s*\\.\\s*)?(?:" + kName + "|\\*)\\s*$");
    for (const std::string& column : Split(list, ',')) {
        if (!std::regex_match(column, item)) return false;
    }
    return true;
}

}  // namespace

std::optional<TEditableSelect::TTable> TEditableSelect::Table(const std::string& sql) {
    std::string text = sql;
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    text = Trim(text);
    while (!text.empty() && text.back() == ';') text = Trim(text.substr(0, text.size() - 1));
    // Words inside string literals are no keywords.
    const std::string lower = std::regex_replace(LowerCase(text), std::regex("'(?:[^']|'')*'"), "''");
    // Further statements and comments are not looked into.
    for (const char* mark : {";", "--", "/*"}) {
        if (lower.find(mark) != std::string::npos) return std::nullopt;
    }
    for (const char* word : {"join", "union", "intersect", "except", "group", "having", "distinct", "into", "over",
                             "apply", "pivot", "unpivot", "for", "with", "tablesample", "option", "percent"}) {
        if (HasWord(lower, word)) return std::nullopt;
    }
    if (CountWord(lower, "select") != 1 || CountWord(lower, "from") != 1) return std::nullopt;
    static const std::regex shape("^select\\s+(?:top\\s+\\d+\\s+)?(.+?)\\s+from\\s+(" + kName + ")(?:\\s*\\.\\s*(" + kName +
                                      "))?(?:\\s+(?:as\\s+)?" + kName +
                                      ")?(?:\\s+(?:where|order\\s+by)\\s.*)?$",
                                  std::regex::icase);
    std::smatch match;
    if (!std::regex_match(text, match, shape)) return std::nullopt;
    if (!PlainColumnList(match[1].str())) return std::nullopt;
    TTable table;
    if (match[3].matched) {
        table.Schema = Unquote(match[2].str());
        table.Name = Unquote(match[3].str());
    } else {
        table.Name = Unquote(match[2].str());
    }
    return table;
}

}  // namespace stilbrook
