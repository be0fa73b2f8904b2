#pragma once

namespace stilbrook {

/// Registers the SQL Server classes that are created by name: dictionary,
/// dialect, logon options and table creator. Safe to call more than once.
void RegisterSqlServerClasses();

}  // namespace stilbrook
