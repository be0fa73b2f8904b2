#include "tools/TableDesignCheck.h"

#include <algorithm>

#include "platform/TextUtil.h"
#include "sqlserver/TableCreator.h"
#include "tools/TableDesign.h"

namespace stilbrook {

namespace {

using TPlace = TDesignProblem::TPlace;

TDesignProblem Problem(std::string message, TPlace place, int row = -1) {
    return {std::move(message), place, row, false};
}

std::string RowText(int row) { return std::to_string(row + 1); }

std::string Duplicate(const char* what, const std::string& name, int earlier, int row) {
    return std::string("Duplicate ") + what + " name \"" + name + "\" at row " + RowText(earlier) + " and row " +
           RowText(row);
}

/// The earlier row holding `name`, or -1.
template <class TRows>
int EarlierRow(const TRows& rows, int row) {
    const std::string name = Trim(rows[static_cast<std::size_t>(row)].Name);
    for (int earlier = 0; earlier < row; ++earlier) {
        if (SameText(Trim(rows[static_cast<std::size_t>(earlier)].Name), name)) return earlier;
    }
    return -1;
}

}  // namespace

bool TTableDesignCheck::AllowsKey(const std::string& type) const {
    const std::string trimmed = Trim(type);
    return std::none_of(creator_.LargeTypes.begin(), creator_.LargeTypes.end(),
                        [&](const std::string& large) { return SameText(large, trimmed); });
}

TDesignProblem TTableDesignCheck::Check(const TTableDesign& design) const {
    const std::string table = Trim(design.TableName);
    if (table.empty()) return Problem("Please input Table Name", TPlace::TableName);
    if (std::string message = creator_.CheckTableName(table); !message.empty()) {
        return Problem(message, TPlace::TableName);
    }
    if (design.Columns.empty()) return Problem("No Field, Please add", TPlace::ColumnsPage);
    if (TDesignProblem problem = CheckColumns(design); !problem.Ok()) return problem;
    return CheckIndexes(design);
}

TDesignProblem TTableDesignCheck::CheckColumns(const TTableDesign& design) const {
    for (int row = 0; row < static_cast<int>(design.Columns.size()); ++row) {
        const TTableDesignColumn& column = design.Columns[static_cast<std::size_t>(row)];
        const std::string name = Trim(column.Name);
        if (name.empty()) return Problem("Please input Field Name, Row: " + RowText(row), TPlace::FieldName, row);
        if (std::string message = creator_.CheckFieldName(name); !message.empty()) {
            return Problem(message + " Row: " + RowText(row), TPlace::FieldName, row);
        }
        const std::string type = Trim(column.Type);
        if (type.empty()) return Problem("Please select Data Type, Row: " + RowText(row), TPlace::DataType, row);
        if (column.PrimaryKey && !AllowsKey(type)) {
            TDesignProblem problem = Problem("can not set primary key to data type " + type, TPlace::DataType, row);
            problem.UntickPrimaryKey = true;
            return problem;
        }
        if (int earlier = EarlierRow(design.Columns, row); earlier >= 0) {
            return Problem(Duplicate("column", name, earlier, row), TPlace::FieldName, row);
        }
    }
    return {};
}

TDesignProblem TTableDesignCheck::CheckIndexes(const TTableDesign& design) const {
    for (int row = 0; row < static_cast<int>(design.Indexes.size()); ++row) {
        const TTableDesignIndex& index = design.Indexes[static_cast<std::size_t>(row)];
        const std::string name = Trim(index.Name);
        if (name.empty()) return Problem("Please input Index Name, Row: " + RowText(row), TPlace::IndexName, row);
        if (std::string message = creator_.CheckIndexName(name); !message.empty()) {
            return Problem(message + " Row: " + RowText(row), TPlace::IndexName, row);
        }
        if (Trim(index.Columns).empty()) {
            return Problem("Please input Columns, Row: " + RowText(row), TPlace::IndexColumns, row);
        }
        if (int earlier = EarlierRow(design.Indexes, row); earlier >= 0) {
            return Problem(Duplicate("index", name, earlier, row), TPlace::IndexName, row);
        }
    }
    return {};
}

}  // namespace stilbrook
