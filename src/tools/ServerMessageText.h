#pragma once

#include <exception>
#include <string>

namespace stilbrook {

/// A failure as the SQL window shows it. A server's message leads with its
/// number, severity and line, as a DBA knows them from the server's own
/// tools ("Msg 208, Level 16, Line 1: Invalid object name 'x'."); the parts
/// the driver did not tell are left out. Any other failure is its text.
std::string ServerMessageText(const std::exception& error);

}  // namespace stilbrook
