#pragma once

#include <string>

namespace stilbrook {

class TUniDBObjectFactory;

/// The main window's handle on the source side.
class TDBFacade {
public:
    explicit TDBFacade(TUniDBObjectFactory& factory) : factory_(factory) {}

    /// Disconnects; true when the connection is closed afterwards.
    bool Logoff();
    bool IsConnected();
    /// The dictionary's display name of the connection.
    std::string GetConnectionName();

private:
    TUniDBObjectFactory& factory_;
};

}  // namespace stilbrook
