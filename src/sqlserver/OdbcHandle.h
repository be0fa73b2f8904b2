#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

namespace stilbrook {

/// Owns one ODBC handle (environment, connection or statement) and frees it
/// once. This header is for the client layer's own sources only: ODBC types
/// never appear in the public headers.
class TOdbcHandle {
public:
    TOdbcHandle() = default;
    /// Allocates a handle of `type` under `parent`; raises on failure.
    TOdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
    ~TOdbcHandle() { Free(); }
    TOdbcHandle(TOdbcHandle&& other) noexcept;
    TOdbcHandle& operator=(TOdbcHandle&& other) noexcept;
    TOdbcHandle(const TOdbcHandle&) = delete;
    TOdbcHandle& operator=(const TOdbcHandle&) = delete;

    SQLHANDLE Get() const { return handle_; }
    SQLSMALLINT Type() const { return type_; }
    bool IsValid() const { return handle_ != SQL_NULL_HANDLE; }
    void Free() noexcept;

    /// Raises `EUniError` with the handle's diagnostics when `rc` is a
    /// failure; `what` names the call when the driver gives no diagnostic.
    void Check(SQLRETURN rc, const char* what) const;
    /// The diagnostics of the last call as an error, without raising it.
    [[noreturn]] void Raise(const char* what) const;

    static bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

private:
    SQLSMALLINT type_ = 0;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

/// The server's text of a diagnostic: the bracketed driver-manager and
/// driver prefixes ("[unixODBC][FreeTDS][SQL Server]") removed.
std::string StripOdbcPrefixes(const std::string& message);

}  // namespace stilbrook
