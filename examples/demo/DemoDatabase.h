#pragma once

#include <string>

namespace stilbrook::demo {

/// The SQL script that builds the demo shop database: two schemas, a dozen
/// tables with the common SQL Server types, keys, a view and a few thousand
/// rows (NULLs, Unicode, JSON-looking text and a few rows the MongoDB writer
/// rejects). Batches are separated by lines holding only "GO". The same
/// script always gives the same rows.
std::string DemoDatabaseScript();

}  // namespace stilbrook::demo
