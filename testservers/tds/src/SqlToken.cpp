#include "SqlToken.h"

#include <cctype>

namespace stilbrook::tds {

std::string SqlToken::Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool SqlToken::EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool SqlToken::Is(std::string_view word) const { return kind == SqlTokenKind::Word && EqualsIgnoreCase(text, word); }

std::string SqlToken::Quote(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

std::string SqlToken::QuoteString(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'') out.push_back('\'');
        out.push_back(c);
    }
    return out + "'";
}

std::string SqlToken::Sql() const {
    switch (kind) {
        case SqlTokenKind::QuotedName: return Quote(text);
        case SqlTokenKind::Word: return text[0] == '#' ? Quote(text) : text;  // #temp names
        case SqlTokenKind::String: return QuoteString(text);
        case SqlTokenKind::HexNumber: {
            std::string out = "X'";
            if ((text.size() - 2) % 2) out.push_back('0');  // 0xABC means 0x0ABC
            out.append(text, 2, std::string::npos);
            out.push_back('\'');
            return out;
        }
        default: return text;
    }
}

void AppendSql(std::string& out, const SqlToken& t, const std::string& sql) {
    if (t.spaceBefore && !out.empty()) out.push_back(' ');
    out += sql;
}

}  // namespace stilbrook::tds
