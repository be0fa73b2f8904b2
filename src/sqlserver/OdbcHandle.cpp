#include "sqlserver/OdbcHandle.h"

#include <utility>

#include "sqlserver/UniError.h"

namespace stilbrook {

namespace {

// SQL Server's own diagnostic fields, numbered as in the Microsoft driver's
// odbcss.h. FreeTDS (1.3) refuses the severity field but answers the
// message-state field with the message's class, which is the severity; the
// Microsoft driver answers the severity itself, so the fallback never reads
// its true state.
constexpr SQLSMALLINT kDiagMessageState = -1150;
constexpr SQLSMALLINT kDiagSeverity = -1151;
constexpr SQLSMALLINT kDiagLine = -1154;

// A field the driver does not keep reads as 0.
int DiagnosticField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field) {
    SQLINTEGER value = 0;
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagField(type, handle, record, field, &value, sizeof value, &length);
    return TOdbcHandle::Succeeded(rc) ? static_cast<int>(value) : 0;
}

int Severity(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record) {
    const int severity = DiagnosticField(type, handle, record, kDiagSeverity);
    return severity != 0 ? severity : DiagnosticField(type, handle, record, kDiagMessageState);
}

}  // namespace

TOdbcHandle::TOdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
    if (Succeeded(rc)) return;
    handle_ = SQL_NULL_HANDLE;
    if (parent == SQL_NULL_HANDLE) throw EUniError("Cannot allocate an ODBC environment.", "HY001", 0);
    TOdbcHandle parentView;
    parentView.type_ = type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
    parentView.handle_ = parent;
    try {
        parentView.Raise("SQLAllocHandle");
    } catch (...) {
        parentView.handle_ = SQL_NULL_HANDLE;  // borrowed, not ours to free
        throw;
    }
}

TOdbcHandle::TOdbcHandle(TOdbcHandle&& other) noexcept
    : type_(other.type_), handle_(std::exchange(other.handle_, nullptr)) {}

TOdbcHandle& TOdbcHandle::operator=(TOdbcHandle&& other) noexcept {
    if (this != &other) {
        Free();
        type_ = other.type_;
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void TOdbcHandle::Free() noexcept {
    if (handle_ == SQL_NULL_HANDLE) return;
    // A connection handle can only be freed once it is disconnected.
    if (type_ == SQL_HANDLE_DBC) SQLDisconnect(handle_);
    SQLFreeHandle(type_, handle_);
    handle_ = SQL_NULL_HANDLE;
}

void TOdbcHandle::Check(SQLRETURN rc, const char* what) const {
    if (!Succeeded(rc)) Raise(what);
}

void TOdbcHandle::Raise(const char* what) const {
    // The server's own messages (those with a native number) lead; the
    // driver's follow-up lines ("Unable to connect ...") come after them.
    std::string serverText;
    std::string driverText;
    std::string firstState;
    long firstNative = 0;
    int firstSeverity = 0;
    int firstLine = 0;
    SQLCHAR state[8] = {0};
    SQLCHAR text[4096] = {0};  // SQL Server messages run up to 2047 characters
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLRETURN rc = SQLGetDiagRec(type_, handle_, record, state, &native, text, sizeof text, &length);
        if (!Succeeded(rc)) break;
        if (firstState.empty() || (firstNative == 0 && native != 0)) {
            firstState = reinterpret_cast<const char*>(state);
            firstNative = native;
            if (native != 0) {
                firstSeverity = Severity(type_, handle_, record);
                firstLine = DiagnosticField(type_, handle_, record, kDiagLine);
            }
        }
        std::string& target = native != 0 ? serverText : driverText;
        if (!target.empty()) target += "\n";
        target += StripOdbcPrefixes(reinterpret_cast<const char*>(text));
    }
    std::string message = serverText;
    if (!driverText.empty()) message += (message.empty() ? "" : "\n") + driverText;
    if (message.empty()) message = std::string(what) + " failed.";
    throw EUniError(message, firstState, firstNative, firstSeverity, firstLine);
}

std::string StripOdbcPrefixes(const std::string& message) {
    std::size_t start = 0;
    while (start < message.size() && message[start] == '[') {
        std::size_t close = message.find(']', start);
        if (close == std::string::npos) break;
        start = close + 1;
    }
    return message.substr(start);
}

}  // namespace stilbrook
