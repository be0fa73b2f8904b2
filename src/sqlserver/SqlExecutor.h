#pragma once

#include <string>

#include "platform/Object.h"

namespace stilbrook {

/// Runs a user's statements (the SQL window, the create-table dialog).
class TSqlExecutor : public TObject {
public:
    /// Runs `sql`; true when it ran. Failures raise with the server's message.
    virtual bool Execute(const std::string& sql) = 0;
};

}  // namespace stilbrook
