#pragma once

#include <string>
#include <vector>

#include "engine/ColumnKind.h"
#include "tools/ResultRowStore.h"

namespace stilbrook {

class TDBHelper;

/// The statements that write a grid's cached edits back to its table,
/// each keyed on the table's primary key. Names are quoted the dialect's
/// way; every value is a literal: NULL, 0x... for binary columns, else
/// N'...' with its quotes doubled, so no value can change what a statement
/// does. Numbers written with another decimal separator get the point.
class TGridUpdateSql {
public:
    struct TColumn {
        std::string Name;
        TColumnKind Kind = TColumnKind::Unknown;
        bool Key = false;
    };
    using TRow = TResultRowStore::TRow;

    TGridUpdateSql(const TDBHelper& helper, std::string qualifiedTable, std::vector<TColumn> columns,
                   char decimalSeparator = '.');

    /// Sets the columns whose value differs from the original row.
    std::string Update(const TRow& original, const TRow& edited) const;
    /// Gives the columns that have a value; the others take their defaults.
    std::string Insert(const TRow& row) const;
    std::string Delete(const TRow& original) const;

    /// A value as a literal; raises when a binary value is not hexadecimal.
    std::string Literal(const TResultRowStore::TCell& cell, TColumnKind kind) const;

private:
    std::string KeyCondition(const TRow& original) const;

    const TDBHelper& helper_;
    std::string table_;
    std::vector<TColumn> columns_;
    char decimalSeparator_;
};

}  // namespace stilbrook
