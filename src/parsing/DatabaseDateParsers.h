#pragma once

#include <memory>
#include <string>

namespace stilbrook {

class TDateFormatParser;

/// The date parser variant of each kind of source database, registered by
/// name as "U<kind>DateFormatParser.T<kind>DateFormatParser".
class TDatabaseDateParsers {
public:
    /// "MsSql" for a provider name that contains "sql server" (ignoring
    /// case); otherwise the name itself.
    static std::string KindOf(const std::string& providerName);
    /// Raises "Can not find class type: ..." for a kind without a variant.
    static std::unique_ptr<TDateFormatParser> Create(const std::string& databaseName);
};

}  // namespace stilbrook
