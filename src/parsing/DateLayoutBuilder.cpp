/*
 * Builds the expression and the token list of a layout side by side, so that token i describes
 * capture group i + 1; the parser relies on this pairing. A name found among the hand-written
 * layouts takes its expression from there, and its tokens are derived from the text of the groups.
 * Any other name is split into vocabulary pieces, whose expressions are joined between "^" and "$"
 * while their tokens are collected.
 */
#include "parsing/DateLayoutBuilder.h"

#include <array>

#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

constexpr std::string_view kHour = R"((2[0-4]|1[0-9]|0?[0-9]))";
constexpr std::string_view kMinute = R"(([0-5]?[0-9]))";
// The sign is matched outside the groups, so the parser has to look for it in the text. Colon and
// minutes are optional: "+05:30", "+0530" and "+05" all fit.
constexpr std::string_view kOffset = R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?)";

// One vocabulary entry. TokenCount must equal the number of capture groups in Expression, or the
// tokens of all later groups shift. IsField marks the digit fields that make a neighbouring "mm"
// or "dd" compact.
struct TPiece {
    std::string_view Text;
    std::string_view Expression;
    std::array<TDateToken, 2> Tokens{TDateToken::None, TDateToken::None};
    int TokenCount = 0;
    bool IsField = false;
};

using enum TDateToken;

// Longest first, so that "hh24" wins over "hh", "mon" over "mm", "TZR" over "T".
const std::array<TPiece, 29> kPieces = {{
    {"fffffffff", R"((\d{9}))", {Fraction9}, 1, false},
    {"fffffff", R"((\d{7}))", {Fraction7}, 1, false},
    {"ffffff", R"((\d{6}))", {Fraction6}, 1, false},
    {"yyyy", R"((\d{4}))", {Year4}, 1, true},
    {"hh24", kHour, {Hour}, 1, true},
    {"fff", R"((\d{3}))", {Fraction3}, 1, false},
    {"mon", R"(([^\d\s\-\\]*))", {MonthWord}, 1, false},
    {"TZR", kOffset, {OffsetHour, OffsetMinute}, 2, false},
    {"GMT", "(GMT)", {ZoneName}, 1, false},
    {"UTC", "(UTC)", {ZoneName}, 1, false},
    {"yy", R"((\d{2}))", {Year2}, 1, true},
    {"mm", R"((1[0-2]|0?[0-9]))", {MonthDigits}, 1, true},
    {"dd", R"(([1|2][0-9]|3[0-1]|0?[0-9]))", {Day}, 1, true},
    {"hh", kHour, {Hour}, 1, true},
    {"mi", kMinute, {Minute}, 1, true},
    {"ss", R"((0?[0-9]|[1-5][0-9]))", {Second}, 1, true},
    // Two fraction digits share "(\d{2})" with the two-digit year; the
    // position in the name says which it is.
    {"ff", R"((\d{2}))", {Fraction}, 1, false},
    {"AM", R"(([^\d\s]*))", {DayHalf}, 1, false},
    {"dy", R"(\w{3})", {}, 0, false},
    {"f", R"((\d))", {Fraction}, 1, false},
    {"T", "T", {}, 0, false},
    {"Z", "Z", {}, 0, false},
    {" ", R"(\s+)", {}, 0, false},
    {".", R"(\.)", {}, 0, false},
    {"/", "/", {}, 0, false},
    {"-", "-", {}, 0, false},
    {":", ":", {}, 0, false},
    {"_", "_", {}, 0, false},
    {",", ",", {}, 0, false},
}};

// Unlike the vocabulary's "mm" and "dd", these two require the leading zero. CompactToken
// recognises them by their text, so they must differ from every expression in the vocabulary.
constexpr std::string_view kMonth2 = R"((1[0-2]|0[0-9]))";
constexpr std::string_view kDay2 = R"(([1|2][0-9]|3[0-1]|0[0-9]))";

struct THandWritten {
    std::string_view Name;
    std::string_view Expression;
};

// Layouts whose expressions do not follow from their names.
constexpr std::array<THandWritten, 4> kHandWritten = {{
    {"yyyymmdd", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},
    {"yyyy-mm", R"(^(\d{4})-(1[0-2]|0[0-9])$)"},
    {"ISODate", "^ISODATE"},
    {"dd-mm-yy hh24:mi",
     R"(^(\d{2})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)"},
}};

// The one layout whose date dots were written unescaped: they match any character.
constexpr std::string_view kLooseDotsLayout = "yyyy.mm.dd hh24:mi:ss.fff";

std::vector<const TPiece*> SplitName(std::string_view name) {
    std::vector<const TPiece*> pieces;
    for (std::size_t at = 0; at < name.size();) {
        const TPiece* found = nullptr;
        for (const TPiece& piece : kPieces) {
            // The first hit is taken, which is why the table's order matters. Near the end of the
            // name substr returns fewer characters, so a longer piece simply compares unequal.
            if (name.substr(at, piece.Text.size()) == piece.Text) {
                found = &piece;
                break;
            }
        }
        if (!found) {
            throw EStilbrook("Unknown piece in date layout " + std::string(name) + " at " +
                             std::to_string(at));
        }
        pieces.push_back(found);
        at += found->Text.size();
    }
    return pieces;
}

// "mm" and "dd" written against another field have no separator to end them,
// so they must take exactly two digits.
bool IsCompact(const std::vector<const TPiece*>& pieces, std::size_t i) {
    // In "yyyymmdd hh24:mi:ss" both "mm" and "dd" are compact, as one field neighbour is enough;
    // in "yyyy-mm-dd" neither is.
    const bool before = i > 0 && pieces[i - 1]->IsField;
    const bool after = i + 1 < pieces.size() && pieces[i + 1]->IsField;
    return before || after;
}

std::string_view PieceExpression(const std::vector<const TPiece*>& pieces, std::size_t i,
                                 int& looseDotsLeft) {
    const TPiece& piece = *pieces[i];
    if (piece.Text == "mm" && IsCompact(pieces, i)) {
        return kMonth2;
    }
    if (piece.Text == "dd" && IsCompact(pieces, i)) {
        return kDay2;
    }
    // The count runs down from left to right, so the loose dots are the first ones in the name and
    // later dots stay literal.
    if (piece.Text == "." && looseDotsLeft > 0) {
        --looseDotsLeft;
        return ".";
    }
    return piece.Expression;
}

TDateToken CompactToken(const TPiece& piece, std::string_view expression) {
    if (expression == kMonth2) {
        return MonthDigits2;
    }
    return expression == kDay2 ? Day2 : piece.Tokens[0];
}

TDateLayout BuildByRule(std::string_view name) {
    TDateLayout layout{std::string(name), "^", {}, false, false};
    const std::vector<const TPiece*> pieces = SplitName(name);
    // Two covers the date dots; the third, before the fraction, matches only a dot. "2020/01/02
    // 10:11:12.123" therefore fits this layout too.
    int looseDotsLeft = name == kLooseDotsLayout ? 2 : 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string_view expression = PieceExpression(pieces, i, looseDotsLeft);
        layout.Expression += expression;
        for (int t = 0; t < pieces[i]->TokenCount; ++t) {
            // Only the first token can be replaced by a compact one; the second exists for "TZR",
            // whose groups are hour and minute.
            layout.Tokens.push_back(t == 0 ? CompactToken(*pieces[i], expression)
                                           : pieces[i]->Tokens[t]);
        }
        const std::string_view text = pieces[i]->Text;
        layout.StatesZone |= text == "TZR" || text == "Z" || text == "GMT" || text == "UTC";
        layout.HasDayHalf |= text == "AM";
    }
    // Without the end anchor a short layout would match the front of a longer text: "yyyy.mm.dd"
    // stands early in the catalogue and would claim "2020.01.02 10:11:12.123".
    layout.Expression += "$";
    return layout;
}

TDateLayout BuildHandWritten(const THandWritten& written) {
    TDateLayout layout{std::string(written.Name), std::string(written.Expression), {}, false, false};
    // Tokens come from the exact text of each group, so rewriting a group in the table can change
    // its meaning. "ISODate" has no groups and gets no tokens.
    for (const std::string& group : TDateLayoutBuilder::GroupTexts(written.Expression)) {
        // "(19|20)" leads a two-digit year; reading it as the century keeps
        // 1999 from becoming 2099.
        layout.Tokens.push_back(group == "(19|20)" ? Century : TokenOfGroup(group));
    }
    return layout;
}

}  // namespace

TDateLayout TDateLayoutBuilder::Build(std::string_view name) {
    for (const THandWritten& written : kHandWritten) {
        if (written.Name == name) {
            return BuildHandWritten(written);
        }
    }
    return BuildByRule(name);
}

std::vector<std::string> TDateLayoutBuilder::GroupTexts(std::string_view expression) {
    std::vector<std::string> groups;
    std::size_t open = expression.find('(');
    while (open != std::string_view::npos) {
        const std::size_t nextOpen = expression.find('(', open + 1);
        // Cutting at the next opening parenthesis confines the search to the current group; with
        // no further one, the whole rest is searched. In "^(\d{4})-(1[0-2]|0[0-9])$" the first
        // group opens at 1, the next at 9, and the last ")" before that is at 7, giving "(\d{4})".
        const std::size_t close = expression.substr(0, nextOpen).rfind(')');
        if (close != std::string_view::npos && close > open) {
            groups.emplace_back(expression.substr(open, close - open + 1));
            open = expression.find('(', close + 1);
        } else {
            // No closing parenthesis lies between this opening one and the next, so the outer
            // group is skipped and the inner one tried.
            open = nextOpen;
        }
    }
    return groups;
}

}  // namespace stilbrook
