#pragma once

#include <cstdint>
#include <string>

#include "sqlserver/DBHelper.h"

namespace stilbrook {

/// The SQL Server dialect: names in square brackets, "select top n", and
/// "select getdate()" as the connection test.
class TMsSqlDBHelper : public TDBHelper {
public:
    /// "[" + name + "]" with every "]" doubled, so no name can end the
    /// brackets early; a name that already is one bracketed name is kept.
    std::string QuoteName(const std::string& name) const override;
    int GetRowsPerStatement() const override { return 100; }
    std::string GetDateParamText(const std::string& type, const std::string& name) const override;
    std::string GetDateTimeParamText(const std::string& type, const std::string& name) const override;
    std::string GetTestSql() const override { return "select getdate()"; }
    /// "select top " + count + the text after the first "select"; whatever
    /// stood before it is dropped.
    std::string GetTopSql(const std::string& sql, std::int64_t count) const override;
    std::string GetBlobTypesText() const override { return "IMAGE, VARBINARY(MAX)"; }
    std::string GetClobTypesText() const override { return "[N]TEXT, [N]VARCHAR(MAX)"; }
};

}  // namespace stilbrook
