#pragma once

#include <string>
#include <vector>

#include "platform/Object.h"

namespace stilbrook {

/// The SQL dialect of a source database: how names are quoted and how
/// qualified names and column lists are written. The base quotes nothing.
class TDBHelper : public TObject {
public:
    virtual std::string QuoteName(const std::string& name) const { return name; }

    /// QuoteName(trimmed schema) + "." + QuoteName(trimmed name); the schema
    /// part is left out when the schema is empty.
    std::string QualifiedName(const std::string& schema, const std::string& name) const;
    /// QuoteName of each name, joined by "," without blanks.
    std::string ColumnList(const std::vector<std::string>& names) const;
};

}  // namespace stilbrook
