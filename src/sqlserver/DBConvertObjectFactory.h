#pragma once

#include <memory>
#include <string>

namespace stilbrook {

class TDateFormatParser;
class TDBConnection;
class TDBReader;

/// Creates the readers of the source side over the source connection: the
/// database's own reader class when one is registered for its kind (DB2),
/// otherwise the generic reader of the data-access layer.
class TDBConvertObjectFactory {
public:
    virtual ~TDBConvertObjectFactory() = default;

    /// The open source connection (not owned), set when the user logs on.
    void SetConnection(TDBConnection* connection) { connection_ = connection; }
    TDBConnection* Connection() const { return connection_; }

    /// A reader bound to the connection with the configured fetch size.
    virtual std::unique_ptr<TDBReader> CreateDataReader();

    /// The date parser variant of a database kind, found by its qualified
    /// name "U<kind>DateFormatParser.T<kind>DateFormatParser".
    std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const std::string& databaseName);

    /// "MsSql" for a provider name that contains "sql server" (ignoring
    /// case); otherwise the name itself.
    static std::string ShortDatabaseName(const std::string& providerName);
    /// The read buffer as a fetch size: values outside 1..65535 give 50.
    static int FetchRows(int readBuffer);

protected:
    /// The generic reader of the data-access layer (`TUniDBReader`).
    virtual std::unique_ptr<TDBReader> NewGenericReader();

private:
    TDBConnection* connection_ = nullptr;
};

}  // namespace stilbrook
