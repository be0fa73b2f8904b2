#pragma once

#include "app/Pellucor.h"

namespace stilbrook {

/// The product: SQL Server into MongoDB.
class TStilbrook : public TPellucor {
public:
    /// Creates the singleton when there is none, then returns it. A failure
    /// while constructing is shown as an exception report and ends in a
    /// silent abort (EAbort).
    static TStilbrook& Instance();

private:
    TStilbrook() = default;
};

}  // namespace stilbrook
