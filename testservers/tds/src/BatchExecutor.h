#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Catalog.h"
#include "Database.h"
#include "SqlToken.h"
#include "SqlTranslator.h"
#include "SqlType.h"
#include "SqliteHandles.h"
#include "TdsResponse.h"

namespace stilbrook::tds {

struct RpcValue;

/// Runs one SQL batch: splits it into statements, handles those SQLite
/// cannot (USE, DECLARE/SET of variables, CREATE DATABASE/SCHEMA, IF,
/// PRINT, transactions), hands the rest to SQLite after translation, and
/// writes every result, count and error to the response.
class BatchExecutor {
public:
    BatchExecutor(Database& db, Catalog& catalog, TdsResponse& response, int spid)
        : db_(db), catalog_(catalog), response_(response), spid_(spid) {}

    void Run(std::string_view sql);
    /// Declares a variable with a value before Run (RPC parameters).
    void Preset(const std::string& name, const std::string& declared, const RpcValue& value);

private:
    struct Variable {
        std::optional<SqlType> type;
        std::string declared;
        OwnedValue value;
    };

    void Execute(const SqlTokens& s);
    bool ExecuteSpecial(const SqlTokens& s);
    void Query(const SqlTokens& s);
    /// An UPDATE of a table with a rowversion column also sets that column
    /// to the next value (error 272 when the statement sets it itself).
    SqlTokens WithRowversion(const SqlTokens& s) const;
    void RunDdl(const std::vector<std::string>& statements);
    void Declare(const SqlTokens& s);
    void Assign(const SqlTokens& s);
    void AssignFromSelect(const SqlTokens& s);
    void Use(const SqlTokens& s);
    void If(const SqlTokens& s);
    void Print(const SqlTokens& s);
    void Transaction(const SqlTokens& s);
    /// Evaluates tokens[begin, end) as one scalar, converted to the SQLite
    /// storage of `declared` when given.
    OwnedValue Evaluate(const SqlTokens& s, size_t begin, size_t end, const std::string& declared = "");
    void Bind(sqlite3_stmt* stmt) const;
    SqlTranslator Translator() const;
    Variable& Lookup(const std::string& name);

    Database& db_;
    Catalog& catalog_;
    TdsResponse& response_;
    int spid_;
    std::map<std::string, Variable> variables_;  // lower-case name -> value, for this batch only
};

}  // namespace stilbrook::tds
