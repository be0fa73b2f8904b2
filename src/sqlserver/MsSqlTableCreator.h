#pragma once

#include <memory>

#include "sqlserver/TableCreator.h"

namespace stilbrook {

/// Creates SQL Server tables: identity columns, names up to 128 characters,
/// and SQL Server's column types offered in the dialog.
class TMsSqlTableCreator : public TTableCreator {
public:
    std::unique_ptr<TDBHelper> CreateDialect() const override;
    void FillDataTypes() override;
    void FillLargeTypes() override;
    int MaxNameLength() const override { return 128; }
    bool SupportsAutoIncrement() const override { return true; }
};

}  // namespace stilbrook
