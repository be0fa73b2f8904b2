#include "SqlTokenizer.h"

#include <cctype>

#include "SqlError.h"

namespace stilbrook::tds {

namespace {

bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == '#' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '#' || c == '$' || c >= 0x80; }

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    SqlTokens Run() {
        SqlTokens out;
        while (SkipSpaceAndComments(), i_ < s_.size()) {
            SqlToken t;
            t.spaceBefore = space_;
            t.line = line_;
            space_ = false;
            Next(t);
            out.push_back(std::move(t));
        }
        return out;
    }

private:
    char At(size_t k) const { return k < s_.size() ? s_[k] : '\0'; }

    void SkipSpaceAndComments() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == '\n') ++line_;
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i_;
                space_ = true;
            } else if (c == '-' && At(i_ + 1) == '-') {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
                space_ = true;
            } else if (c == '/' && At(i_ + 1) == '*') {
                size_t end = s_.find("*/", i_ + 2);
                end = end == std::string_view::npos ? s_.size() : end + 2;
                for (size_t k = i_; k < end; ++k) line_ += s_[k] == '\n';
                i_ = end;
                space_ = true;
            } else {
                return;
            }
        }
    }

    // Reads a run delimited by `close`, where a doubled `close` stands for itself.
    std::string Delimited(char close) {
        std::string value;
        size_t start = i_;
        ++i_;
        for (;;) {
            if (i_ >= s_.size())
                throw SqlError(105, "Unclosed quotation mark after the character string '" +
                                        std::string(s_.substr(start + 1, 40)) + "'.", 16, true);
            char c = s_[i_++];
            if (c == '\n') ++line_;
            if (c == close) {
                if (At(i_) == close) {
                    value.push_back(close);
                    ++i_;
                    continue;
                }
                return value;
            }
            value.push_back(c);
        }
    }

    void Next(SqlToken& t) {
        auto c = static_cast<unsigned char>(s_[i_]);
        if ((c == 'N' || c == 'n') && At(i_ + 1) == '\'') {
            ++i_;
            t.kind = SqlTokenKind::String;
            t.national = true;
            t.text = Delimited('\'');
        } else if (c == '\'') {
            t.kind = SqlTokenKind::String;
            t.text = Delimited('\'');
        } else if (c == '[') {
            t.kind = SqlTokenKind::QuotedName;
            t.text = Delimited(']');
        } else if (c == '"') {
            t.kind = SqlTokenKind::QuotedName;
            t.text = Delimited('"');
        } else if (c == '0' && (At(i_ + 1) == 'x' || At(i_ + 1) == 'X')) {
            size_t b = i_;
            i_ += 2;
            while (std::isxdigit(static_cast<unsigned char>(At(i_)))) ++i_;
            t.kind = SqlTokenKind::HexNumber;
            t.text = std::string(s_.substr(b, i_ - b));
        } else if (std::isdigit(c) || (c == '.' && std::isdigit(static_cast<unsigned char>(At(i_ + 1))))) {
            Number(t);
        } else if (c == '@') {
            size_t b = i_;
            bool system = At(i_ + 1) == '@';
            i_ += system ? 2 : 1;
            while (IsWordChar(static_cast<unsigned char>(At(i_)))) ++i_;
            t.kind = system ? SqlTokenKind::SystemVariable : SqlTokenKind::Variable;
            t.text = std::string(s_.substr(b, i_ - b));
        } else if (IsWordStart(c)) {
            size_t b = i_;
            while (IsWordChar(static_cast<unsigned char>(At(i_)))) ++i_;
            t.kind = SqlTokenKind::Word;
            t.text = std::string(s_.substr(b, i_ - b));
        } else if (c == ';') {
            ++i_;
            t.kind = SqlTokenKind::Semicolon;
            t.text = ";";
        } else {
            Symbol(t);
        }
    }

    void Number(SqlToken& t) {
        size_t b = i_;
        while (std::isdigit(static_cast<unsigned char>(At(i_)))) ++i_;
        if (At(i_) == '.') {
            ++i_;
            while (std::isdigit(static_cast<unsigned char>(At(i_)))) ++i_;
        }
        if ((At(i_) == 'e' || At(i_) == 'E') &&
            (std::isdigit(static_cast<unsigned char>(At(i_ + 1))) ||
             ((At(i_ + 1) == '+' || At(i_ + 1) == '-') && std::isdigit(static_cast<unsigned char>(At(i_ + 2)))))) {
            i_ += 2;
            while (std::isdigit(static_cast<unsigned char>(At(i_)))) ++i_;
        }
        t.kind = SqlTokenKind::Number;
        t.text = std::string(s_.substr(b, i_ - b));
    }

    void Symbol(SqlToken& t) {
        static const std::string_view kTwo[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||", "+=", "-=", "*=", "/=", "::"};
        t.kind = SqlTokenKind::Symbol;
        for (auto two : kTwo) {
            if (s_.substr(i_, 2) == two) {
                t.text = std::string(two);
                i_ += 2;
                return;
            }
        }
        t.text = std::string(1, s_[i_++]);
    }

    std::string_view s_;
    size_t i_ = 0;
    int line_ = 1;
    bool space_ = false;
};

}  // namespace

SqlTokens SqlTokenizer::Tokenize(std::string_view sql) { return Lexer(sql).Run(); }

}  // namespace stilbrook::tds
