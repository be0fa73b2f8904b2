#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace stilbrook {

class TDBConnection;

/// The SQL dialect of a source database: how names and strings are quoted,
/// how qualified names, column lists and the first-n statement are written,
/// and the connection test. The base quotes no names.
class TDBHelper : public TObject {
public:
    virtual std::string QuoteName(const std::string& name) const { return name; }
    /// Every "'" doubled, so the text can stand inside a string literal.
    virtual std::string QuoteString(const std::string& text) const;
    /// Rows a database writer puts into one statement.
    virtual int GetRowsPerStatement() const { return 1000; }
    /// The parameter text of a date value and of a date-time value.
    virtual std::string GetDateParamText(const std::string& type, const std::string& name) const;
    virtual std::string GetDateTimeParamText(const std::string& type, const std::string& name) const;
    virtual bool NeedsStringToDateFunction() const { return false; }
    /// Raises "Class: <class> Should implement GetStringToDateFunction" when
    /// the dialect needs the function and does not supply it.
    virtual std::string GetStringToDateFunction() const;
    /// A statement that succeeds on a live connection.
    virtual std::string GetTestSql() const { return {}; }
    /// The first `count` rows of a SELECT statement.
    virtual std::string GetTopSql(const std::string& sql, std::int64_t count) const { return sql; }
    virtual std::string QuoteFieldName(const std::string& name) const { return QuoteName(name); }
    virtual std::string QuoteTableName(const std::string& name) const { return QuoteName(name); }
    /// How the dialect names its binary and character large-object types.
    virtual std::string GetBlobTypesText() const { return "BLOB"; }
    virtual std::string GetClobTypesText() const { return "CLOB"; }
    /// Whether the data-access layer may count the rows of `sql` itself.
    virtual bool CanUseRecordCount(const TDBConnection& connection, const std::string& sql) const;

    /// QuoteName(trimmed schema) + "." + QuoteName(trimmed name); the schema
    /// part is left out when the schema is empty.
    std::string QualifiedName(const std::string& schema, const std::string& name) const;
    /// QuoteName of each name, joined by "," without blanks.
    std::string ColumnList(const std::vector<std::string>& names) const;
};

}  // namespace stilbrook
