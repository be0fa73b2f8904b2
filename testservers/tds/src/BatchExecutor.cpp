#include "BatchExecutor.h"

#include "DdlTranslator.h"
#include "ResultSetWriter.h"
#include "RpcRequest.h"
#include "SqlError.h"
#include "SqlTokenizer.h"
#include "StatementSplitter.h"
#include "TokenWriter.h"

namespace stilbrook::tds {

namespace {

std::string ErrorText(const SqlTokens& s, size_t i) {
    return "Incorrect syntax near '" + (i < s.size() ? s[i].text : std::string("the end of the batch")) + "'.";
}

// The SQLite conversion that gives a variable the storage of its declared
// type, as a CAST would; exact numbers keep what they were given, as SQLite
// would round them.
std::string Converted(const std::string& sql, const std::string& declared) {
    auto t = SqlType::Parse(declared);
    if (!t || t->IsExactNumeric() || t->kind == SqlTypeKind::SqlVariant) return "(" + sql + ")";
    auto [open, close] = SqlTranslator::CastOperand(*t);
    return "CAST(" + open + "(" + sql + ")" + close + " AS " + t->StorageClass() + ")";
}

SqlToken Made(SqlTokenKind kind, std::string text, bool space = false) {
    SqlToken t;
    t.kind = kind;
    t.text = std::move(text);
    t.spaceBefore = space;
    return t;
}

bool StartsClause(const SqlToken& t) {
    return t.Is("from") || t.Is("where") || t.Is("output") || t.Is("option");
}

uint16_t CommandOf(const SqlTokens& s) {
    for (const auto& t : s) {
        if (t.Is("insert")) return kCmdInsert;
        if (t.Is("update")) return kCmdUpdate;
        if (t.Is("delete")) return kCmdDelete;
        if (t.Is("select")) return kCmdSelect;
    }
    return kCmdNone;
}

size_t FindTopLevel(const SqlTokens& s, size_t from, const char* symbol) {
    int depth = 0;
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i].IsSymbol("(")) ++depth;
        if (s[i].IsSymbol(")")) --depth;
        if (depth == 0 && s[i].IsSymbol(symbol)) return i;
    }
    return s.size();
}

}  // namespace

SqlTranslator BatchExecutor::Translator() const { return SqlTranslator({db_.Name(), spid_}); }

void BatchExecutor::Run(std::string_view sql) {
    std::vector<SqlTokens> statements;
    try {
        statements = StatementSplitter::Split(SqlTokenizer::Tokenize(sql));
        db_.SyncSchemas();
    } catch (const SqlError& e) {
        response_.Writer().Error(e, 1);
        response_.Done(kDoneError, kCmdNone, 0);
        return;
    }
    for (const auto& s : statements) {
        if (response_.Cancelled()) return;
        try {
            Execute(s);
            db_.StatementFinished();
        } catch (const SqlError& e) {
            db_.StatementFinished();
            response_.Writer().Error(e, s.front().line);
            response_.Done(kDoneError, CommandOf(s), 0);
            if (e.AbortsBatch()) return;
        }
    }
}

void BatchExecutor::Execute(const SqlTokens& s) {
    db_.StatementStarting();
    if (ExecuteSpecial(s)) return;
    SqlTranslator translator = Translator();
    if (auto ddl = DdlTranslator(db_, translator).Translate(s)) return RunDdl(*ddl);
    Query(s);
}

bool BatchExecutor::ExecuteSpecial(const SqlTokens& s) {
    const SqlToken& f = s[0];
    auto second = [&](const char* w) { return s.size() > 1 && s[1].Is(w); };
    if (f.Is("set")) {
        if (s.size() > 1 && s[1].kind == SqlTokenKind::Variable) Assign(s);
        return true;  // session options are accepted and have no effect here
    }
    if (f.Is("declare")) return Declare(s), true;
    if (f.Is("use")) return Use(s), true;
    if (f.Is("if")) return If(s), true;
    if (f.Is("print")) return Print(s), true;
    if (f.Is("go")) return true;
    if (f.Is("select") && s.size() > 2 && s[1].kind == SqlTokenKind::Variable && s[2].IsSymbol("="))
        return AssignFromSelect(s), true;
    if (f.Is("begin") || f.Is("commit") || f.Is("rollback") || f.Is("save")) return Transaction(s), true;
    if (f.Is("exec") || f.Is("execute")) {
        std::string name = s.size() > 1 ? s[1].text : "";
        throw SqlError(2812, "Could not find stored procedure '" + name + "'.");
    }
    if (f.Is("create") && (second("database") || second("schema"))) {
        if (s.size() < 3 || !s[2].IsName()) throw SqlError(102, ErrorText(s, 2), 16, true);
        if (second("database")) db_.CreateDatabase(s[2].text);
        else db_.CreateSchema(s[2].text);
        response_.Done(kDoneFinal, kCmdNone, 0);
        return true;
    }
    if (f.Is("truncate") && second("table")) {
        SqlTokens rewritten(s.begin() + 1, s.end());
        rewritten[0].text = "FROM";
        SqlToken del = s[0];
        del.text = "DELETE";
        rewritten.insert(rewritten.begin(), del);
        Query(rewritten);
        return true;
    }
    return false;
}

void BatchExecutor::Bind(sqlite3_stmt* stmt) const {
    int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        auto it = name ? variables_.find(SqlToken::Lower(name)) : variables_.end();
        if (it == variables_.end())
            throw SqlError(137, std::string("Must declare the scalar variable \"") + (name ? name : "?") + "\".", 16, true);
        if (it->second.value) sqlite3_bind_value(stmt, i, it->second.value.get());
        else sqlite3_bind_null(stmt, i);
    }
}

SqlTokens BatchExecutor::WithRowversion(const SqlTokens& s) const {
    // UPDATE [TOP (n)] [schema.]table [WITH (...)] SET a = x, ... [FROM | WHERE | OUTPUT | OPTION ...]
    if (s.empty() || !s[0].Is("update")) return s;
    size_t i = 1;
    if (i < s.size() && s[i].Is("top")) {
        ++i;
        if (i < s.size() && s[i].IsSymbol("(")) i = FindTopLevel(s, i, ")");
        ++i;
        if (i < s.size() && s[i].Is("percent")) ++i;
    }
    std::vector<std::string> parts;
    while (i < s.size() && s[i].IsName()) {
        parts.push_back(s[i++].text);
        if (i < s.size() && s[i].IsSymbol(".")) ++i;
        else break;
    }
    if (parts.empty()) return s;
    std::string schema;
    if (parts.back()[0] == '#') schema = "temp";
    else if (parts.size() >= 2) schema = db_.FindSchema(parts[parts.size() - 2]);
    if (parts.size() >= 2 && schema.empty()) return s;
    std::string column = db_.RowversionColumn(schema, parts.back());
    if (column.empty()) return s;
    size_t set = i;
    while (set < s.size() && !s[set].Is("set")) ++set;
    if (set == s.size()) return s;
    size_t end = set + 1;
    int depth = 0;
    bool itemStart = true;
    for (; end < s.size(); ++end) {
        const SqlToken& t = s[end];
        if (t.IsSymbol("(")) ++depth;
        if (t.IsSymbol(")")) --depth;
        if (depth > 0) continue;
        if (StartsClause(t)) break;
        // The target of each assignment: [alias.]column before the '='.
        if (itemStart && t.IsName() && !(end + 1 < s.size() && s[end + 1].IsSymbol(".")) &&
            SqlToken::EqualsIgnoreCase(t.text, column))
            throw SqlError(272, "Cannot update a timestamp column.");
        itemStart = t.IsSymbol(",") || (itemStart && (t.IsName() || t.IsSymbol(".")));
    }
    // Every updated row takes the next value, even when nothing else changes.
    SqlTokens out(s.begin(), s.begin() + static_cast<long>(end));
    out.push_back(Made(SqlTokenKind::Symbol, ","));
    out.push_back(Made(SqlTokenKind::QuotedName, column, true));
    out.push_back(Made(SqlTokenKind::Symbol, "=", true));
    out.push_back(Made(SqlTokenKind::Word, "tds_next_rowversion", true));
    out.push_back(Made(SqlTokenKind::Symbol, "("));
    out.push_back(Made(SqlTokenKind::Symbol, ")"));
    out.insert(out.end(), s.begin() + static_cast<long>(end), s.end());
    return out;
}

void BatchExecutor::Query(const SqlTokens& original) {
    SqlTokens s = WithRowversion(original);
    if (SqlTranslator::ReadsCatalog(s)) catalog_.Refresh();
    Statement stmt = db_.Prepare(Translator().Translate(s));
    if (!stmt) return;  // only a comment
    Bind(stmt.get());
    if (sqlite3_column_count(stmt.get()) > 0) {
        ResultSetWriter writer(response_, [this](const std::string& name) -> std::optional<SqlType> {
            auto it = variables_.find(SqlToken::Lower(name));
            return it == variables_.end() ? std::nullopt : it->second.type;
        });
        writer.Stream(stmt.get());
        return;
    }
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw SqlError::FromSqlite(sqlite3_errmsg(db_.Handle()));
    uint16_t command = CommandOf(s);
    bool counted = command == kCmdInsert || command == kCmdUpdate || command == kCmdDelete;
    response_.Done(counted ? kDoneCount : kDoneFinal, command,
                   counted ? static_cast<uint64_t>(sqlite3_changes64(db_.Handle())) : 0);
}

void BatchExecutor::RunDdl(const std::vector<std::string>& statements) {
    // A savepoint keeps the table and its metadata rows together.
    db_.Exec("SAVEPOINT ddl");
    try {
        for (const auto& sql : statements) db_.Exec(sql);
        db_.Exec("RELEASE ddl");
    } catch (...) {
        sqlite3_exec(db_.Handle(), "ROLLBACK TO ddl; RELEASE ddl", nullptr, nullptr, nullptr);
        throw;
    }
    response_.Done(kDoneFinal, kCmdNone, 0);
}

OwnedValue BatchExecutor::Evaluate(const SqlTokens& s, size_t begin, size_t end, const std::string& declared) {
    SqlTokens expr(s.begin() + static_cast<long>(begin), s.begin() + static_cast<long>(end));
    if (expr.empty()) throw SqlError(102, ErrorText(s, begin), 16, true);
    if (SqlTranslator::ReadsCatalog(expr)) catalog_.Refresh();
    Statement stmt = db_.Prepare("SELECT " + Converted(Translator().Translate(expr), declared));
    Bind(stmt.get());
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) return OwnedValue(nullptr);
    if (rc != SQLITE_ROW) throw SqlError::FromSqlite(sqlite3_errmsg(db_.Handle()));
    return OwnedValue(sqlite3_value_dup(sqlite3_column_value(stmt.get(), 0)));
}

void BatchExecutor::Preset(const std::string& name, const std::string& declared, const RpcValue& value) {
    // SQLite makes the value: bind it to "SELECT ?" and keep a copy of the result.
    Statement stmt = db_.Prepare("SELECT ?1");
    sqlite3_stmt* s = stmt.get();
    switch (value.kind) {
        case RpcValue::Kind::Integer: sqlite3_bind_int64(s, 1, value.integer); break;
        case RpcValue::Kind::Real: sqlite3_bind_double(s, 1, value.real); break;
        case RpcValue::Kind::Text:
            sqlite3_bind_text(s, 1, value.bytes.data(), static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
            break;
        case RpcValue::Kind::Blob:
            sqlite3_bind_blob(s, 1, value.bytes.data(), static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
            break;
        case RpcValue::Kind::Null: break;
    }
    sqlite3_step(s);
    variables_[SqlToken::Lower(name)] =
        Variable{SqlType::Parse(declared), declared, OwnedValue(sqlite3_value_dup(sqlite3_column_value(s, 0)))};
}

BatchExecutor::Variable& BatchExecutor::Lookup(const std::string& name) {
    auto it = variables_.find(SqlToken::Lower(name));
    if (it == variables_.end()) throw SqlError(137, "Must declare the scalar variable \"" + name + "\".", 16, true);
    return it->second;
}

void BatchExecutor::Declare(const SqlTokens& s) {
    size_t i = 1;
    while (i < s.size()) {
        if (s[i].kind != SqlTokenKind::Variable) throw SqlError(102, ErrorText(s, i), 16, true);
        std::string name = s[i++].text;
        if (i < s.size() && s[i].Is("as")) ++i;
        size_t typeEnd = i;
        int depth = 0;
        while (typeEnd < s.size() && !(depth == 0 && (s[typeEnd].IsSymbol("=") || s[typeEnd].IsSymbol(",")))) {
            if (s[typeEnd].IsSymbol("(")) ++depth;
            if (s[typeEnd].IsSymbol(")")) --depth;
            ++typeEnd;
        }
        std::string declared;
        for (size_t k = i; k < typeEnd; ++k) declared += s[k].text;
        if (i < s.size() && s[i].Is("table")) throw SqlError(50000, "Table variables are not supported by this server.");
        if (variables_.count(SqlToken::Lower(name)))
            throw SqlError(134, "The variable name '" + name + "' has already been declared. Variable names must be unique within a query batch or stored procedure.", 16, true);
        Variable v{SqlType::Parse(declared), declared, OwnedValue(nullptr)};
        i = typeEnd;
        if (i < s.size() && s[i].IsSymbol("=")) {
            size_t end = FindTopLevel(s, i + 1, ",");
            v.value = Evaluate(s, i + 1, end, declared);
            i = end;
        }
        variables_[SqlToken::Lower(name)] = std::move(v);
        if (i < s.size() && s[i].IsSymbol(",")) ++i;
    }
}

void BatchExecutor::Assign(const SqlTokens& s) {
    Variable& v = Lookup(s[1].text);
    if (s.size() < 4 || !s[2].IsSymbol("=")) throw SqlError(102, ErrorText(s, 2), 16, true);
    v.value = Evaluate(s, 3, s.size(), v.declared);
}

void BatchExecutor::AssignFromSelect(const SqlTokens& s) {
    // SELECT @a = expr, @b = expr [FROM ...]: the last row wins, as in SQL Server.
    SqlTokens query{s[0]};
    std::vector<std::string> targets;
    size_t i = 1;
    int depth = 0;
    for (; i < s.size(); ++i) {
        const SqlToken& t = s[i];
        if (t.IsSymbol("(")) ++depth;
        if (t.IsSymbol(")")) --depth;
        if (depth == 0 && (t.Is("from") || t.Is("where") || t.Is("order"))) break;
        bool itemStart = s[i - 1].Is("select") || (depth == 0 && s[i - 1].IsSymbol(","));
        if (itemStart && t.kind == SqlTokenKind::Variable && i + 1 < s.size() && s[i + 1].IsSymbol("=")) {
            Lookup(t.text);
            targets.push_back(t.text);
            ++i;
            continue;
        }
        query.push_back(t);
    }
    query.insert(query.end(), s.begin() + static_cast<long>(i), s.end());
    if (SqlTranslator::ReadsCatalog(query)) catalog_.Refresh();
    Statement stmt = db_.Prepare(Translator().Translate(query));
    Bind(stmt.get());
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        for (size_t k = 0; k < targets.size(); ++k)
            Lookup(targets[k]).value.reset(sqlite3_value_dup(sqlite3_column_value(stmt.get(), static_cast<int>(k))));
    if (rc != SQLITE_DONE) throw SqlError::FromSqlite(sqlite3_errmsg(db_.Handle()));
}

void BatchExecutor::Use(const SqlTokens& s) {
    if (s.size() < 2 || !s[1].IsName()) throw SqlError(102, ErrorText(s, 1), 16, true);
    std::string old = db_.Name();
    db_.Use(s[1].text, false);
    TokenWriter w = response_.Writer();
    w.EnvChange(kEnvDatabase, db_.Name(), old);
    w.Message(false, 5701, 1, 0, "Changed database context to '" + db_.Name() + "'.", s[0].line);
    response_.Done(kDoneFinal, kCmdNone, 0);
}

void BatchExecutor::If(const SqlTokens& s) {
    size_t body = StatementSplitter::NextStatementStart(s, 1);
    if (body >= s.size()) throw SqlError(102, ErrorText(s, s.size()), 16, true);
    size_t elseAt = s.size();
    int depth = 0, cases = 0;
    for (size_t i = body; i < s.size(); ++i) {
        if (s[i].IsSymbol("(")) ++depth;
        if (s[i].IsSymbol(")")) --depth;
        if (s[i].Is("case")) ++cases;
        if (s[i].Is("end") && cases > 0) --cases;
        if (depth == 0 && cases == 0 && s[i].Is("else")) {
            elseAt = i;
            break;
        }
    }
    SqlTokens condition{s[0]};
    condition[0].text = "CASE WHEN";
    condition.insert(condition.end(), s.begin() + 1, s.begin() + static_cast<long>(body));
    SqlToken tail = s[0];
    tail.text = "THEN 1 ELSE 0 END";
    tail.spaceBefore = true;
    condition.push_back(tail);
    OwnedValue v = Evaluate(condition, 0, condition.size());
    bool chosen = v && sqlite3_value_int64(v.get()) != 0;
    SqlTokens branch = chosen ? SqlTokens(s.begin() + static_cast<long>(body), s.begin() + static_cast<long>(elseAt))
                              : elseAt + 1 < s.size() ? SqlTokens(s.begin() + static_cast<long>(elseAt + 1), s.end())
                                                      : SqlTokens{};
    for (const auto& part : StatementSplitter::Split(branch)) Execute(part);
}

void BatchExecutor::Print(const SqlTokens& s) {
    OwnedValue v = Evaluate(s, 1, s.size());
    auto text = v ? sqlite3_value_text(v.get()) : nullptr;
    response_.Writer().Message(false, 0, 1, 0, text ? reinterpret_cast<const char*>(text) : "", s[0].line);
}

void BatchExecutor::Transaction(const SqlTokens& s) {
    const SqlToken& f = s[0];
    if (f.Is("begin") && !(s.size() > 1 && (s[1].Is("tran") || s[1].Is("transaction"))))
        throw SqlError(50000, "BEGIN ... END blocks are not supported by this server.");
    if (f.Is("save")) return;
    const char* sql = f.Is("begin") ? "BEGIN" : f.Is("commit") ? "COMMIT" : "ROLLBACK";
    if (!sqlite3_get_autocommit(db_.Handle()) == f.Is("begin"))
        throw SqlError(f.Is("commit") ? 3902 : 3903,
                       f.Is("begin") ? "Nested transactions are not supported by this server."
                                     : std::string("The ") + (f.Is("commit") ? "COMMIT" : "ROLLBACK") +
                                           " TRANSACTION request has no corresponding BEGIN TRANSACTION.");
    db_.Exec(sql);
    response_.Done(kDoneFinal, kCmdNone, 0);
}

}  // namespace stilbrook::tds
