#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sqlserver/OdbcHandle.h"
#include "sqlserver/QueryParam.h"

namespace stilbrook {

/// The parameters bound to one statement: each value in the C form the
/// driver reads, in a buffer of its own that stays where it is (with its
/// length) until `Clear` or the end of this object. Free the statement
/// first: the driver keeps the addresses until then. Used by the query
/// only; ODBC types stay out of the public headers.
class TOdbcParams {
public:
    /// Binds `params` to the markers 1..n of `statement`; raises the
    /// driver's error when it refuses one.
    void Bind(const TOdbcHandle& statement, const std::vector<TQueryParam>& params);
    void Clear() { buffers_.clear(); }
    std::size_t Size() const { return buffers_.size(); }

private:
    struct TBuffer {
        std::string Bytes;
        std::int64_t Integer = 0;
        double Double = 0;
        SQL_TIMESTAMP_STRUCT Timestamp{};
        SQL_DATE_STRUCT Date{};
        SQLGUID Guid{};
        SQLLEN Indicator = 0;
    };

    void BindOne(const TOdbcHandle& statement, SQLUSMALLINT number, const TQueryParam& param, TBuffer& buffer);

    std::vector<TBuffer> buffers_;
};

}  // namespace stilbrook
