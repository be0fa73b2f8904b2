#pragma once

#include <QString>

namespace stilbrook {

/// The create-table dialog on the demo database: a new table designed in
/// the demo shop's style, its statements, and the structure of a demo
/// table; needs the source logged on (GuiLogon).
void CreateTableShots(const QString& folder);

}  // namespace stilbrook
