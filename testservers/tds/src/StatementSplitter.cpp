#include "StatementSplitter.h"

#include <array>
#include <string_view>

namespace stilbrook::tds {

namespace {

constexpr std::array<std::string_view, 22> kStarts = {
    "select", "insert", "update", "delete", "create", "drop", "alter", "declare", "set", "use", "begin",
    "commit", "rollback", "with", "print", "truncate", "exec", "execute", "if", "merge", "raiserror", "throw"};

// A keyword right after one of these words continues the statement:
// UNION SELECT, AS SELECT, ON DELETE, FOR UPDATE, ELSE <statement>.
bool ContinuesAfter(const SqlToken& previous, const SqlToken& keyword) {
    if (previous.Is("else")) return true;
    if (previous.Is("on")) return keyword.Is("delete") || keyword.Is("update");
    if (previous.Is("for")) return keyword.Is("update") || keyword.Is("select");
    bool query = keyword.Is("select") || keyword.Is("with");
    for (auto w : {"union", "all", "except", "intersect", "as", "exists", "not"})
        if (previous.Is(w)) return query;
    return false;
}

// What the statement under construction has seen at its top level.
struct Shape {
    const SqlToken* first = nullptr;
    const SqlToken* current = nullptr;  // the statement an IF or ELSE took in, else first
    bool sawValues = false;
    bool sawSet = false;
    bool sawMain = false;      // WITH: the statement after the CTE list
    bool ifBodyOpen = false;   // IF: the next statement keyword is the body
    bool trigger = false;      // CREATE TRIGGER: its INSERT, UPDATE, DELETE are event names
    int openCases = 0;         // CASE ... END nesting, whose ELSE is not IF's

    void Reset(const SqlToken* start) {
        *this = Shape{};
        first = current = start;
        ifBodyOpen = start && start->Is("if");
    }
    // IF cond <statement>: the rules now follow the inner statement.
    void EnterBody(const SqlToken* start) {
        sawValues = sawSet = sawMain = false;
        current = start;
    }
};

bool IsCteStart(const SqlTokens& tokens, size_t i) {
    return i + 2 < tokens.size() && tokens[i + 1].IsName() && (tokens[i + 2].Is("as") || tokens[i + 2].IsSymbol("("));
}

// True when tokens[i] (a start keyword at depth 0) begins a new statement.
bool IsBoundary(const SqlTokens& tokens, size_t i, Shape& shape) {
    const SqlToken& t = tokens[i];
    if (!shape.first) return true;
    if (shape.ifBodyOpen) {
        shape.ifBodyOpen = false;
        shape.EnterBody(&t);
        return false;
    }
    if (i > 0 && ContinuesAfter(tokens[i - 1], t)) return false;
    const SqlToken& f = *shape.current;
    if (t.Is("with")) return IsCteStart(tokens, i);
    if (t.Is("select")) {
        if (f.Is("insert")) return shape.sawValues;
        if (f.Is("with") || f.Is("if")) return shape.sawMain;
        return true;
    }
    if (t.Is("insert") || t.Is("update") || t.Is("delete") || t.Is("merge")) {
        if (f.Is("with") && !shape.sawMain) return false;
        // CREATE TRIGGER ... AFTER INSERT, DELETE names events; after any other
        // CREATE (TABLE, INDEX, VIEW) the word starts the next statement.
        if (f.Is("create") && shape.trigger) return false;
        return true;
    }
    if (t.Is("set")) return !(f.Is("update") && !shape.sawSet) && !f.Is("alter") && !(f.Is("merge"));
    if (t.Is("drop") || t.Is("alter")) return !f.Is("alter");
    return true;
}

void Observe(const SqlToken& t, Shape& shape) {
    if (!shape.first) return;
    if (t.Is("values")) shape.sawValues = true;
    if (t.Is("trigger") && shape.current->Is("create")) shape.trigger = true;
    if (t.Is("set")) shape.sawSet = true;
    if (t.Is("select") || t.Is("insert") || t.Is("update") || t.Is("delete") || t.Is("merge")) shape.sawMain = true;
    if (t.Is("case")) ++shape.openCases;
    if (t.Is("end") && shape.openCases > 0) --shape.openCases;
    // ELSE of an IF (not of a CASE) takes in the next statement.
    if (t.Is("else") && shape.first->Is("if") && shape.openCases == 0) shape.ifBodyOpen = true;
}

}  // namespace

bool StatementSplitter::IsStartKeyword(const SqlToken& t) {
    if (t.kind != SqlTokenKind::Word) return false;
    for (auto w : kStarts)
        if (t.Is(w)) return true;
    return false;
}

std::vector<SqlTokens> StatementSplitter::Split(const SqlTokens& tokens) {
    std::vector<SqlTokens> out;
    SqlTokens current;
    Shape shape;
    int depth = 0;
    auto finish = [&] {
        if (!current.empty()) out.push_back(std::move(current));
        current.clear();
        shape.Reset(nullptr);
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        if (t.kind == SqlTokenKind::Semicolon && depth == 0) {
            finish();
            continue;
        }
        if (t.IsSymbol("(")) ++depth;
        if (t.IsSymbol(")") && depth > 0) --depth;
        if (depth == 0 && IsStartKeyword(t) && IsBoundary(tokens, i, shape)) {
            if (!current.empty() && shape.first) finish();
            current.push_back(t);
            shape.Reset(&t);
            continue;
        }
        if (depth == 0) Observe(t, shape);
        if (current.empty()) shape.Reset(&t);  // points into `tokens`, which outlives the split
        current.push_back(t);
    }
    finish();
    return out;
}

size_t StatementSplitter::NextStatementStart(const SqlTokens& tokens, size_t from) {
    int depth = 0;
    for (size_t i = from; i < tokens.size(); ++i) {
        if (tokens[i].IsSymbol("(")) ++depth;
        if (tokens[i].IsSymbol(")")) --depth;
        if (depth == 0 && IsStartKeyword(tokens[i]) && !(i > 0 && ContinuesAfter(tokens[i - 1], tokens[i])))
            return i;
    }
    return tokens.size();
}

}  // namespace stilbrook::tds
