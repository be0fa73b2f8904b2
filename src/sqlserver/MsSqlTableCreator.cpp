/*
 * Supplies the SQL Server side of table creation: the dialect helper, the column types offered and
 * the types counted as large. Types with a length or precision carry it in the entry itself.
 */
#include "sqlserver/MsSqlTableCreator.h"

#include "sqlserver/MsSqlDBHelper.h"

namespace stilbrook {

std::unique_ptr<TDBHelper> TMsSqlTableCreator::CreateDialect() const { return std::make_unique<TMsSqlDBHelper>(); }

void TMsSqlTableCreator::FillDataTypes() {
    TTableCreator::FillDataTypes();
    // This assignment replaces the whole list, including anything the base call put there.
    DataTypes = {"bigint",        "binary(50)",    "bit",         "char(255)",        "datetime",
                 "decimal(18, 2)", "float",        "image",       "int",              "money",
                 "nchar(255)",    "ntext",         "numeric(18, 2)", "nvarchar(255)", "nvarchar(MAX)",
                 "real",          "smalldatetime", "smallint",    "smallmoney",       "sql_variant",
                 "text",          "timestamp",     "tinyint",     "uniqueidentifier", "varbinary(50)",
                 "varbinary(MAX)", "varchar(255)", "varchar(MAX)", "xml"};
}

void TMsSqlTableCreator::FillLargeTypes() {
    // varchar and nvarchar are listed only in their (MAX) form.
    LargeTypes = {"binary", "image", "sql_variant", "text", "ntext", "varbinary", "xml", "varchar(MAX)",
                  "nvarchar(MAX)"};
}

}  // namespace stilbrook
