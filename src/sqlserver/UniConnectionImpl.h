#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sqlserver/OdbcHandle.h"
#include "sqlserver/UniConnection.h"

namespace stilbrook {

/// The ODBC side of a connection: the environment and the sessions, each
/// with the query that holds it busy. For the client layer's sources only.
class TUniConnection::TImpl {
public:
    struct TSession {
        TOdbcHandle Handle;
        const TUniQuery* Holder = nullptr;
    };

    TOdbcHandle Environment;
    std::vector<std::unique_ptr<TSession>> Sessions;
    std::vector<TUniQuery*> Queries;
    std::string ConnectionString;
    int LoginTimeout = 15;
    int QueryTimeout = 0;

    /// A session no other query holds, opened when all are busy.
    TSession& Lease(const TUniQuery& query);
    void Release(const TUniQuery& query);
    TSession OpenSession() const;
    void Register(TUniQuery& query);
    void Unregister(TUniQuery& query);
    void CloseQueries();
};

}  // namespace stilbrook
