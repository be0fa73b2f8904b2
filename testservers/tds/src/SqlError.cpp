#include "SqlError.h"

#include <string_view>

namespace stilbrook::tds {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// SQLite reports "T" or "S.T"; SQL Server names only the object.
std::string Unqualified(std::string name) {
    while (!name.empty() && (name.back() == '"' || name.back() == ' ')) name.pop_back();
    if (!name.empty() && name.front() == '"') name.erase(0, 1);
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string After(std::string_view s, std::string_view prefix) { return std::string(s.substr(prefix.size())); }

}  // namespace

SqlError SqlError::FromSqlite(const std::string& m) {
    if (StartsWith(m, "no such table: "))
        return SqlError(208, "Invalid object name '" + After(m, "no such table: ") + "'.", 16, true);
    if (StartsWith(m, "no such column: "))
        return SqlError(207, "Invalid column name '" + Unqualified(After(m, "no such column: ")) + "'.", 16, true);
    if (StartsWith(m, "near \"")) {
        auto end = m.find("\": syntax error");
        if (end != std::string::npos)
            return SqlError(102, "Incorrect syntax near '" + m.substr(6, end - 6) + "'.", 16, true);
    }
    if (m == "incomplete input") return SqlError(102, "Incorrect syntax near the end of the batch.", 16, true);
    for (std::string_view kind : {"table ", "index ", "view ", "trigger "}) {
        auto tail = m.find(" already exists");
        if (StartsWith(m, kind) && tail != std::string::npos)
            return SqlError(2714, "There is already an object named '" +
                                      Unqualified(m.substr(kind.size(), tail - kind.size())) + "' in the database.");
    }
    if (StartsWith(m, "UNIQUE constraint failed: "))
        return SqlError(2627, "Violation of UNIQUE KEY constraint. Cannot insert duplicate key (" +
                                  After(m, "UNIQUE constraint failed: ") + ").", 14);
    if (StartsWith(m, "NOT NULL constraint failed: ")) {
        std::string col = After(m, "NOT NULL constraint failed: ");
        auto dot = col.rfind('.');
        std::string table = dot == std::string::npos ? "" : col.substr(0, dot);
        return SqlError(515, "Cannot insert the value NULL into column '" + Unqualified(col) + "', table '" + table +
                                 "'; column does not allow nulls. INSERT fails.");
    }
    if (StartsWith(m, "no such function: "))
        return SqlError(195, "'" + After(m, "no such function: ") + "' is not a recognized built-in function name.",
                        15, true);
    if (StartsWith(m, "table ") && m.find(" has no column named ") != std::string::npos)
        return SqlError(207, "Invalid column name '" + m.substr(m.rfind(' ') + 1) + "'.", 16, true);
    if (m == kExplicitTimestampMessage) return SqlError(273, m);
    if (StartsWith(m, "no such index: ") || StartsWith(m, "no such view: "))
        return SqlError(3701, "Cannot drop the object '" + m.substr(m.find(": ") + 2) +
                                  "', because it does not exist or you do not have permission.");
    return SqlError(50000, m);
}

}  // namespace stilbrook::tds
