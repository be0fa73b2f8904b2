#include "sqlserver/UniConnection.h"

#include <algorithm>

#include "base/ConfigSettings.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "sqlserver/UniConnectionImpl.h"
#include "sqlserver/UniError.h"
#include "sqlserver/UniQuery.h"

namespace stilbrook {

namespace {

bool IsFreeTdsDriver(const std::string& driver) {
    return LowerCase(driver).find("tds") != std::string::npos;
}

/// An attribute value as the driver reads it back: braced when it holds a
/// character that would end the value or begin a braced one. ODBC doubles
/// "}" inside braces; FreeTDS instead ends a braced value at the first "};",
/// so for it a value holding "};" cannot be written at all.
std::string OdbcValue(const std::string& key, const std::string& value, bool freeTds) {
    bool plain = value.find_first_of(";{}") == std::string::npos &&
                 (value.empty() || (value.front() != ' ' && value.back() != ' '));
    if (plain) return value;
    if (!freeTds) return "{" + ReplaceAll(value, "}", "}}") + "}";
    if (value.find("};") != std::string::npos) {
        throw EStilbrook("The value of " + key + " holds \"};\", which the FreeTDS driver cannot take.");
    }
    return "{" + value + "}";
}

/// The driver manager's own failures (state "IM...": no such registered
/// driver, a library that cannot be loaded), and unixODBC's "Can't open
/// lib", which it reports as a mere warning state.
bool IsDriverLoadFailure(const EUniError& error) {
    return error.SqlState().starts_with("IM") ||
           std::string_view(error.what()).find("Can't open lib") != std::string_view::npos;
}

}  // namespace

TUniConnection::TUniConnection()
    : Driver(TConfigSettings::Current().OdbcDriver),
      DriverAttributes(TConfigSettings::Current().OdbcAttributes),
      LoginTimeout(TConfigSettings::Current().LoginTimeout),
      QueryTimeout(TConfigSettings::Current().QueryTimeout),
      impl_(std::make_unique<TImpl>()) {}

TUniConnection::~TUniConnection() {
    for (TUniQuery* query : std::vector<TUniQuery*>(impl_->Queries)) query->ConnectionGone();
    impl_->Queries.clear();
    Disconnect();
}

std::string TUniConnection::ConnectionString() const {
    bool freeTds = IsFreeTdsDriver(Driver);
    auto attribute = [freeTds](const std::string& key, const std::string& value) {
        return key + "=" + OdbcValue(key, value, freeTds) + ";";
    };
    std::string text = attribute("DRIVER", Driver);
    // FreeTDS takes the port as its own attribute; Microsoft's driver wants "host,port".
    if (freeTds) {
        text += attribute("SERVER", Server) + attribute("PORT", std::to_string(Port));
    } else {
        text += attribute("SERVER", Server + "," + std::to_string(Port));
    }
    if (!Database.empty()) text += attribute("DATABASE", Database);
    if (SameText(Authentication, kServerAuthentication)) {
        text += attribute("UID", Username) + attribute("PWD", Password);
    } else {
        text += "Trusted_Connection=Yes;";
    }
    std::string extra = Trim(DriverAttributes);
    if (!extra.empty()) text += extra + (extra.back() == ';' ? "" : ";");
    // Values are rendered from UTF-8 text; FreeTDS must not convert to another character set.
    if (freeTds && LowerCase(extra).find("clientcharset") == std::string::npos) text += "ClientCharset=UTF-8;";
    return text;
}

void TUniConnection::Connect() {
    Disconnect();
    TImpl& impl = *impl_;
    impl.Environment = TOdbcHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    impl.Environment.Check(SQLSetEnvAttr(impl.Environment.Get(), SQL_ATTR_ODBC_VERSION,
                                         reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                           "SQLSetEnvAttr");
    impl.ConnectionString = ConnectionString();
    impl.LoginTimeout = LoginTimeout;
    impl.QueryTimeout = QueryTimeout;
    try {
        impl.Sessions.push_back(std::make_unique<TImpl::TSession>(impl.OpenSession()));
    } catch (const EUniError& error) {
        if (!IsDriverLoadFailure(error)) throw;
        std::string message = "The ODBC driver \"" + Driver +
                              "\" ([MsSql] OdbcDriver in config.ini) cannot be loaded: " + error.what();
        throw EUniError(message, error.SqlState(), error.NativeError());
    }
}

void TUniConnection::Disconnect() {
    impl_->CloseQueries();
    impl_->Sessions.clear();
    impl_->Environment.Free();
    impl_->ConnectionString.clear();
}

bool TUniConnection::Connected() const { return !impl_->Sessions.empty(); }

bool TUniConnection::LinkLost() const {
    for (const auto& session : impl_->Sessions) {
        if (session->Handle.Get() == SQL_NULL_HANDLE) continue;
        SQLUINTEGER dead = SQL_CD_FALSE;
        SQLRETURN rc = SQLGetConnectAttr(session->Handle.Get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
        if (TOdbcHandle::Succeeded(rc) && dead == SQL_CD_TRUE) return true;
    }
    return false;
}

void TUniConnection::ResetIdleSessions() {
    for (auto& session : impl_->Sessions) {
        if (session->Holder == nullptr) session->Handle.Free();
    }
}

std::vector<TFieldDef> TUniConnection::FetchFieldDefs(const std::string& sql) {
    ResetIdleSessions();
    TUniQuery query(*this);
    query.SQL = sql;
    query.SetFetchRows(1);
    query.Open();
    std::vector<TFieldDef> fields;
    for (int i = 0; i < query.FieldCount(); ++i) {
        fields.push_back({query.FieldName(i), query.FieldTypeName(i)});
    }
    return fields;
}

TUniConnection::TImpl::TSession TUniConnection::TImpl::OpenSession() const {
    TSession session;
    session.Handle = TOdbcHandle(SQL_HANDLE_DBC, Environment.Get());
    session.Handle.Check(SQLSetConnectAttr(session.Handle.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(LoginTimeout)), 0),
                         "SQLSetConnectAttr");
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQLDriverConnect(session.Handle.Get(), nullptr,
                                    reinterpret_cast<SQLCHAR*>(const_cast<char*>(ConnectionString.c_str())),
                                    SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    session.Handle.Check(rc, "SQLDriverConnect");
    return session;
}

TUniConnection::TImpl::TSession& TUniConnection::TImpl::Lease(const TUniQuery& query) {
    if (Sessions.empty()) throw EStilbrook("Connection is not active.");
    for (auto& session : Sessions) {
        if (session->Holder == nullptr || session->Holder == &query) {
            // A session closed by a reset opens again on first use.
            if (!session->Handle.IsValid()) session->Handle = OpenSession().Handle;
            session->Holder = &query;
            return *session;
        }
    }
    Sessions.push_back(std::make_unique<TSession>(OpenSession()));
    Sessions.back()->Holder = &query;
    return *Sessions.back();
}

void TUniConnection::TImpl::Release(const TUniQuery& query) {
    for (auto& session : Sessions) {
        if (session->Holder == &query) session->Holder = nullptr;
    }
}

void TUniConnection::TImpl::Register(TUniQuery& query) { Queries.push_back(&query); }

void TUniConnection::TImpl::Unregister(TUniQuery& query) {
    Queries.erase(std::remove(Queries.begin(), Queries.end(), &query), Queries.end());
}

void TUniConnection::TImpl::CloseQueries() {
    for (TUniQuery* query : std::vector<TUniQuery*>(Queries)) query->Close();
}

}  // namespace stilbrook
