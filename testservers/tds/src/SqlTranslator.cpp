#include "SqlTranslator.h"

#include <cctype>
#include <map>
#include <optional>

#include <vector>

namespace stilbrook::tds {

namespace {

using Tokens = SqlTokens;

SqlToken MakeWord(std::string text, bool space = true) {
    SqlToken t;
    t.kind = SqlTokenKind::Word;
    t.text = std::move(text);
    t.spaceBefore = space;
    return t;
}

SqlToken MakeSymbol(std::string text, bool space = false) {
    SqlToken t = MakeWord(std::move(text), space);
    t.kind = SqlTokenKind::Symbol;
    return t;
}

// Index of the ')' matching the '(' at open, or tokens.size().
size_t MatchingParen(const Tokens& t, size_t open) {
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].IsSymbol("(")) ++depth;
        if (t[i].IsSymbol(")") && --depth == 0) return i;
    }
    return t.size();
}

// CONVERT(type, expr [, style]) -> CAST(expr AS type)
bool RewriteConvert(const Tokens& in, size_t& i, Tokens& out) {
    if (!in[i].Is("convert") || i + 1 >= in.size() || !in[i + 1].IsSymbol("(")) return false;
    size_t close = MatchingParen(in, i + 1);
    std::vector<size_t> commas;
    int depth = 0;
    for (size_t k = i + 1; k < close; ++k) {
        if (in[k].IsSymbol("(")) ++depth;
        if (in[k].IsSymbol(")")) --depth;
        if (depth == 1 && in[k].IsSymbol(",")) commas.push_back(k);
    }
    if (commas.empty() || close == in.size()) return false;
    size_t exprEnd = commas.size() > 1 ? commas[1] : close;
    out.push_back(MakeWord("CAST", in[i].spaceBefore));
    out.push_back(MakeSymbol("("));
    for (size_t k = commas[0] + 1; k < exprEnd; ++k) {
        out.push_back(in[k]);
        if (k == commas[0] + 1) out.back().spaceBefore = false;
    }
    out.push_back(MakeWord("AS"));
    for (size_t k = i + 2; k < commas[0]; ++k) {
        out.push_back(in[k]);
        if (k == i + 2) out.back().spaceBefore = true;
    }
    out.push_back(MakeSymbol(")"));
    i = close;
    return true;
}

bool IsTableHint(const SqlToken& t) {
    for (auto h : {"nolock", "readuncommitted", "readcommitted", "holdlock", "rowlock", "tablock", "updlock",
                   "paglock", "readpast", "serializable", "repeatableread", "tablockx", "xlock", "index",
                   "noexpand", "forceseek"})
        if (t.Is(h)) return true;
    return false;
}

// WITH (NOLOCK) and friends: SQLite has nothing to hint.
bool SkipTableHints(const Tokens& in, size_t& i) {
    if (!in[i].Is("with") || i + 2 >= in.size() || !in[i + 1].IsSymbol("(") || !IsTableHint(in[i + 2])) return false;
    i = MatchingParen(in, i + 1);
    return true;
}

// OFFSET n ROWS FETCH NEXT m ROWS ONLY -> LIMIT m OFFSET n
bool RewriteOffsetFetch(const Tokens& in, size_t& i, Tokens& out) {
    if (!in[i].Is("offset")) return false;
    size_t k = i + 1;
    Tokens offset;
    while (k < in.size() && !in[k].Is("rows") && !in[k].Is("row")) offset.push_back(in[k++]);
    if (k >= in.size()) return false;
    ++k;
    Tokens fetch;
    if (k < in.size() && in[k].Is("fetch")) {
        k += 2;  // FETCH NEXT|FIRST
        while (k < in.size() && !in[k].Is("rows") && !in[k].Is("row")) fetch.push_back(in[k++]);
        k += 2;  // ROWS ONLY
    }
    out.push_back(MakeWord("LIMIT"));
    if (fetch.empty()) out.push_back(MakeSymbol("-1", true));
    for (auto& t : fetch) out.push_back(t);
    out.push_back(MakeWord("OFFSET"));
    for (auto& t : offset) out.push_back(t);
    i = k - 1;
    return true;
}

int SignificantDigits(std::string_view number) {
    int n = 0;
    bool leading = true;
    for (char c : number) {
        if (c == 'e' || c == 'E') break;
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        if (leading && c == '0') continue;
        leading = false;
        ++n;
    }
    return n;
}

// SQLite keeps 15 significant digits of a real and 19 of an integer; longer
// literals (decimal(38,x) values) travel as text so nothing is rounded.
bool NeedsExactText(const SqlToken& t) {
    if (t.kind != SqlTokenKind::Number) return false;
    bool integer = t.text.find_first_of(".eE") == std::string::npos;
    int digits = SignificantDigits(t.text);
    return integer ? digits > 18 : digits > 15;
}

bool IsUnaryContext(const Tokens& t, size_t minus) {
    if (minus == 0) return true;
    const SqlToken& p = t[minus - 1];
    if (p.kind == SqlTokenKind::Symbol) return p.text != ")";
    if (p.kind == SqlTokenKind::Word)
        for (auto w : {"select", "values", "then", "else", "when", "and", "or", "set", "return", "default", "in"})
            if (p.Is(w)) return true;
    return false;
}

bool IsMaxType(const SqlToken& t) { return t.Is("varchar") || t.Is("nvarchar") || t.Is("varbinary"); }

}  // namespace

std::string SqlTranslator::VersionLine() {
    return "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) \n\tSep 24 2019 13:48:23 \n\tCopyright (C) 2019 "
           "Microsoft Corporation\n\tDeveloper Edition (64-bit) on Linux (tds-test-server)";
}

std::string SqlTranslator::CatalogTable(std::string_view schema, std::string_view view) {
    if (SqlToken::EqualsIgnoreCase(schema, "information_schema")) {
        std::string v(view);
        for (auto& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return "INFORMATION_SCHEMA." + v;
    }
    return "sys." + SqlToken::Lower(view);
}

bool SqlTranslator::ReadsCatalog(const SqlTokens& tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
        const auto& t = tokens[i];
        bool schemaWord = t.IsName() && (SqlToken::EqualsIgnoreCase(t.text, "sys") ||
                                         SqlToken::EqualsIgnoreCase(t.text, "information_schema"));
        if (schemaWord && i + 1 < tokens.size() && tokens[i + 1].IsSymbol(".")) return true;
        if (t.IsName() && SqlToken::EqualsIgnoreCase(t.text, "sysdatabases")) return true;
    }
    return false;
}

SqlTokens SqlTranslator::Rewrite(const SqlTokens& source) const {
    Tokens in = source;
    // CONVERT can nest; each pass rewrites the outermost ones it meets.
    for (int pass = 0; pass < 8; ++pass) {
        Tokens out;
        out.reserve(in.size());
        bool again = false;
        for (size_t i = 0; i < in.size(); ++i) {
            if (RewriteConvert(in, i, out)) {
                again = true;
                continue;
            }
            if (SkipTableHints(in, i) || RewriteOffsetFetch(in, i, out)) continue;
            SqlToken t = in[i];
            bool call = i + 1 < in.size() && in[i + 1].IsSymbol("(");
            if (call && t.Is("isnull")) t.text = "ifnull";
            if (call && t.Is("count_big")) t.text = "count";
            // LEFT and RIGHT are join words to SQLite; as calls they are string functions.
            if (call && (t.Is("left") || t.Is("right"))) t.text = "tds_" + SqlToken::Lower(t.text);
            out.push_back(std::move(t));
        }
        in = std::move(out);
        if (!again) break;
    }
    return in;
}

namespace {
// A column of the session's clock table, typed by its declaration.
std::string ClockColumn(const char* column) {
    return std::string("(SELECT ") + column + " FROM temp." + SqlTranslator::kClockTable + ")";
}
}  // namespace

std::pair<std::string, std::string> SqlTranslator::CastOperand(const SqlType& type) {
    using K = SqlTypeKind;
    switch (type.kind) {
        case K::TinyInt: case K::SmallInt: case K::Int: case K::BigInt:
            return {"tds_integer_of(", ")"};
        case K::Binary: case K::Timestamp:
            return {"tds_binary_of(", ", " + std::to_string(type.length) + ")"};
        case K::VarBinary:  // an integer becomes the 8 bytes of a bigint
            return {"tds_binary_of(", ", " + std::to_string(type.IsMax() ? 8 : std::min(type.length, 8)) + ")"};
        default:
            return {};
    }
}

std::string SqlTranslator::SystemVariable(const SqlToken& t) const {
    std::string name = SqlToken::Lower(t.text);
    if (name == "@@dbts") return ClockColumn("dbts");
    if (name == "@@version") return SqlToken::QuoteString(VersionLine());
    if (name == "@@spid") return std::to_string(context_.spid);
    if (name == "@@rowcount") return "changes()";
    if (name == "@@identity") return "last_insert_rowid()";
    if (name == "@@servername" || name == "@@servicename") return "'tds-test-server'";
    if (name == "@@trancount") return "0";
    if (name == "@@language") return "'us_english'";
    if (name == "@@error") return "0";
    if (name == "@@max_precision") return "38";
    if (name == "@@textsize") return "2147483647";
    return "NULL";
}

size_t SqlTranslator::EmitName(const SqlTokens& t, size_t i, std::string& out) const {
    // Collect name.name[.name] (allowing the "db..object" spelling).
    std::vector<const SqlToken*> parts{&t[i]};
    size_t k = i + 1;
    while (k + 1 < t.size() && t[k].IsSymbol(".")) {
        if (t[k + 1].IsSymbol(".") && parts.size() == 1 && k + 2 < t.size() && t[k + 2].IsName()) {
            static const SqlToken kDbo = [] {
                SqlToken d;
                d.kind = SqlTokenKind::Word;
                d.text = "dbo";
                return d;
            }();
            parts.push_back(&kDbo);
            parts.push_back(&t[k + 2]);
            k += 3;
            continue;
        }
        if (!t[k + 1].IsName() && !t[k + 1].IsSymbol("*")) break;
        parts.push_back(&t[k + 1]);
        k += 2;
    }
    auto catalog = [&](const SqlToken& schema, const SqlToken& view) {
        AppendSql(out, *parts[0], "main." + SqlToken::Quote(CatalogTable(schema.text, view.text)));
    };
    auto isCatalogSchema = [](const SqlToken& s) {
        return SqlToken::EqualsIgnoreCase(s.text, "sys") || SqlToken::EqualsIgnoreCase(s.text, "information_schema");
    };
    if (parts.size() >= 3 && !parts.back()->IsSymbol("*")) {
        bool master = SqlToken::EqualsIgnoreCase(parts[0]->text, "master");
        bool current = SqlToken::EqualsIgnoreCase(parts[0]->text, context_.database);
        if ((master || current) && parts.size() == 3) {
            if (isCatalogSchema(*parts[1])) catalog(*parts[1], *parts[2]);
            else if (SqlToken::EqualsIgnoreCase(parts[2]->text, "sysdatabases")) catalog(*parts[1], *parts[2]);
            else if (current) AppendSql(out, *parts[0], parts[1]->Sql() + "." + parts[2]->Sql());
            else AppendSql(out, *parts[0], SqlToken::Quote(parts[0]->text + "." + parts[1]->text + "." + parts[2]->text));
            return k - i;
        }
    }
    if (parts.size() >= 2 && isCatalogSchema(*parts[0]) && parts[1]->IsName()) {
        catalog(*parts[0], *parts[1]);
        std::string rest;
        for (size_t p = 2; p < parts.size(); ++p) {
            rest.push_back('.');
            rest += parts[p]->Sql();
        }
        out += rest;
        return k - i;
    }
    if (parts.size() == 2 && SqlToken::EqualsIgnoreCase(parts[1]->text, "sysdatabases")) {
        catalog(*parts[0], *parts[1]);
        return k - i;
    }
    if (parts.size() == 1 && SqlToken::EqualsIgnoreCase(parts[0]->text, "sysdatabases")) {
        catalog(*parts[0], *parts[0]);
        return 1;
    }
    return 0;
}

namespace {

// Reads TOP n / TOP (n) [PERCENT] [WITH TIES] at t[i]; returns the limit
// text and moves i to the last token read.
std::string ReadTop(const Tokens& t, size_t& i) {
    size_t k = i + 1;
    std::string limit;
    if (k < t.size() && t[k].IsSymbol("(")) {
        size_t close = MatchingParen(t, k);
        for (size_t m = k; m <= close && m < t.size(); ++m) AppendSql(limit, t[m], t[m].Sql());
        k = close + 1;
    } else if (k < t.size()) {
        limit = t[k++].Sql();
    }
    if (k < t.size() && t[k].Is("percent")) ++k;
    if (k + 1 < t.size() && t[k].Is("with") && t[k + 1].Is("ties")) k += 2;
    i = k - 1;
    return limit;
}

bool StartsTop(const Tokens& t, size_t i) {
    return t[i].Is("top") && i > 0 && (t[i - 1].Is("select") || t[i - 1].Is("distinct") || t[i - 1].Is("all"));
}

// For CAST(expr AS type) at t[i]: the range of the type tokens and the
// SQLite type replacing them (SQLite's own CAST to "datetime2" would
// parse '2024-01-01' as the number 2024).
std::optional<std::pair<size_t, size_t>> CastTypeRange(const Tokens& t, size_t i) {
    if (!t[i].Is("cast") || i + 1 >= t.size() || !t[i + 1].IsSymbol("(")) return std::nullopt;
    size_t close = MatchingParen(t, i + 1);
    int depth = 0;
    size_t as = t.size();
    for (size_t k = i + 1; k < close; ++k) {
        if (t[k].IsSymbol("(")) ++depth;
        if (t[k].IsSymbol(")")) --depth;
        if (depth == 1 && t[k].Is("as")) as = k;
    }
    if (as >= close) return std::nullopt;
    return std::make_pair(as + 1, close);
}

}  // namespace

// Emits one token that needs no lookahead beyond its neighbours.
void SqlTranslator::EmitToken(const SqlTokens& t, size_t& i, std::string& out) const {
    const SqlToken& tok = t[i];
    if (tok.kind == SqlTokenKind::SystemVariable) return AppendSql(out, tok, SystemVariable(tok));
    if (tok.Is("min_active_rowversion") && i + 2 < t.size() && t[i + 1].IsSymbol("(") && t[i + 2].IsSymbol(")")) {
        AppendSql(out, tok, ClockColumn("min_active"));
        i += 2;
        return;
    }
    if (tok.Is("collate") && i + 1 < t.size() && t[i + 1].kind == SqlTokenKind::Word) {
        // SQL Server's collation names: a binary one compares the bytes
        // (code points), any other ignores case, as the usual defaults do.
        bool binary = SqlToken::Lower(t[i + 1].text).find("_bin") != std::string::npos;
        AppendSql(out, tok, binary ? "COLLATE BINARY" : "COLLATE NOCASE");
        i += 1;
        return;
    }
    if (IsMaxType(tok) && i + 3 < t.size() && t[i + 1].IsSymbol("(") && t[i + 2].Is("max") && t[i + 3].IsSymbol(")")) {
        AppendSql(out, tok, tok.text + " max");
        i += 3;
        return;
    }
    if (tok.IsSymbol("+") && i > 0 && i + 1 < t.size() &&
        (t[i - 1].kind == SqlTokenKind::String || t[i + 1].kind == SqlTokenKind::String)) {
        // T-SQL joins strings with +; next to a string literal it can only mean that.
        return AppendSql(out, tok, "||");
    }
    if (NeedsExactText(tok)) {
        bool negative = !out.empty() && out.back() == '-' && i > 0 && t[i - 1].IsSymbol("-") && IsUnaryContext(t, i - 1);
        if (negative) out.pop_back();
        return AppendSql(out, tok, SqlToken::QuoteString((negative ? "-" : "") + tok.text));
    }
    AppendSql(out, tok, tok.Sql());
}

std::string SqlTranslator::Translate(const SqlTokens& source) const {
    Tokens t = Rewrite(source);
    std::string out;
    // TOP becomes a LIMIT at the end of its SELECT: at the ')' closing the
    // subquery it sits in, or at the end of the statement.
    std::vector<std::pair<int, std::string>> limits;  // paren depth, limit
    int depth = 0;
    auto closeLimits = [&](int atDepth) {
        while (!limits.empty() && limits.back().first == atDepth) {
            out += " LIMIT " + limits.back().second;
            limits.pop_back();
        }
    };
    std::map<size_t, std::pair<size_t, std::string>> castTypes;  // first type token -> end, SQLite type
    std::map<size_t, std::string> afterToken, beforeToken;        // CastOperand's text around an operand
    for (size_t i = 0; i < t.size(); ++i) {
        const SqlToken& tok = t[i];
        if (auto range = CastTypeRange(t, i)) {
            std::string written;
            for (size_t k = range->first; k < range->second; ++k) written += t[k].text;
            if (auto type = SqlType::Parse(written)) {
                castTypes[range->first] = {range->second, type->StorageClass()};
                auto [open, close] = CastOperand(*type);
                if (!open.empty()) {
                    afterToken[i + 1] = open;               // after "CAST("
                    beforeToken[range->first - 1] = close;  // before "AS"
                }
            }
        }
        if (auto before = beforeToken.find(i); before != beforeToken.end()) out += before->second;
        if (auto cast = castTypes.find(i); cast != castTypes.end()) {
            AppendSql(out, tok, cast->second.second);
            i = cast->second.first - 1;
            continue;
        }
        if (tok.IsSymbol("(")) ++depth;
        if (tok.IsSymbol(")")) closeLimits(depth--);
        if (StartsTop(t, i)) {
            limits.emplace_back(depth, ReadTop(t, i));
            continue;
        }
        if (tok.IsName() && !(i > 0 && t[i - 1].IsSymbol("."))) {
            if (size_t used = EmitName(t, i, out); used > 0) {
                i += used - 1;
                continue;
            }
        }
        size_t at = i;
        EmitToken(t, i, out);
        if (auto after = afterToken.find(at); after != afterToken.end()) out += after->second;
    }
    closeLimits(0);
    return out;
}

}  // namespace stilbrook::tds
