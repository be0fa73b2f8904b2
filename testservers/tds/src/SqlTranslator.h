#pragma once

#include <string>

#include "SqlToken.h"

namespace stilbrook::tds {

/// What a translation needs to know about the session.
struct TranslationContext {
    std::string database;  // current database, for three-part names
    int spid = 0;
};

/// Rewrites one T-SQL statement into SQLite SQL, touching only what SQLite
/// lacks: TOP, CONVERT, ISNULL, OFFSET/FETCH, table hints, @@ values,
/// (max) types, three-part and catalog names, [quoted] names, N'' strings,
/// 0x literals, and numeric literals SQLite would round.
class SqlTranslator {
public:
    explicit SqlTranslator(TranslationContext context) : context_(std::move(context)) {}

    std::string Translate(const SqlTokens& tokens) const;
    /// True when the statement reads the catalog views (sys.*, INFORMATION_SCHEMA.*).
    static bool ReadsCatalog(const SqlTokens& tokens);
    /// The version line @@version reports.
    static std::string VersionLine();
    /// Name of the SQLite table holding a catalog view, e.g. "sys.objects".
    static std::string CatalogTable(std::string_view schema, std::string_view view);

private:
    SqlTokens Rewrite(const SqlTokens& in) const;
    std::string SystemVariable(const SqlToken& t) const;
    void EmitToken(const SqlTokens& t, size_t& i, std::string& out) const;
    /// Length of a db.schema.object / schema.object name starting at i (in tokens), 0 if none.
    size_t EmitName(const SqlTokens& tokens, size_t i, std::string& out) const;

    TranslationContext context_;
};

}  // namespace stilbrook::tds
