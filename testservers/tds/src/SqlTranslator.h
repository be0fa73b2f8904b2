#pragma once

#include <string>
#include <utility>

#include "SqlToken.h"
#include "SqlType.h"

namespace stilbrook::tds {

/// What a translation needs to know about the session.
struct TranslationContext {
    std::string database;  // current database, for three-part names
    int spid = 0;
};

/// Rewrites one T-SQL statement into SQLite SQL, touching only what SQLite
/// lacks: TOP, CONVERT, ISNULL, OFFSET/FETCH, table hints, @@ values,
/// MIN_ACTIVE_ROWVERSION(), (max) types, three-part and catalog names,
/// [quoted] names, N'' strings, 0x literals, and numeric literals SQLite
/// would round.
class SqlTranslator {
public:
    /// The session's one-row temp table behind @@DBTS and MIN_ACTIVE_ROWVERSION():
    /// its generated columns' declared types give the results their types.
    static constexpr const char* kClockTable = "__tds_clock";

    explicit SqlTranslator(TranslationContext context) : context_(std::move(context)) {}

    std::string Translate(const SqlTokens& tokens) const;
    /// True when the statement reads the catalog views (sys.*, INFORMATION_SCHEMA.*).
    static bool ReadsCatalog(const SqlTokens& tokens);
    /// The version line @@version reports.
    static std::string VersionLine();
    /// Name of the SQLite table holding a catalog view, e.g. "sys.objects".
    static std::string CatalogTable(std::string_view schema, std::string_view view);
    /// What goes around the operand of a CAST to `type` so that binary and
    /// integer values convert as in SQL Server (big-endian bytes), e.g.
    /// {"tds_integer_of(", ")"}; both empty when SQLite's CAST does.
    static std::pair<std::string, std::string> CastOperand(const SqlType& type);

private:
    SqlTokens Rewrite(const SqlTokens& in) const;
    std::string SystemVariable(const SqlToken& t) const;
    void EmitToken(const SqlTokens& t, size_t& i, std::string& out) const;
    /// Length of a db.schema.object / schema.object name starting at i (in tokens), 0 if none.
    size_t EmitName(const SqlTokens& tokens, size_t i, std::string& out) const;

    TranslationContext context_;
};

}  // namespace stilbrook::tds
