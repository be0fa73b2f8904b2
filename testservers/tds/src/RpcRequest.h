#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stilbrook::tds {

/// One parameter value of an RPC call, in the form SQLite binds it.
struct RpcValue {
    enum class Kind { Null, Integer, Real, Text, Blob } kind = Kind::Null;
    int64_t integer = 0;
    double real = 0;
    std::string bytes;  // UTF-8 text or raw bytes
};

struct RpcParameter {
    std::string name;  // "@table_owner"; empty for positional parameters
    RpcValue value;
};

/// An RPC request (a remote procedure call): the procedure, by name or by
/// its well-known number, and its parameters. Only the first call of a
/// request is read.
struct RpcRequest {
    static constexpr uint16_t kExecuteSqlId = 10;  // sp_executesql

    std::string procedure;  // lower case, without [..] or database prefix
    uint16_t procedureId = 0;
    std::vector<RpcParameter> parameters;

    /// Throws SqlError for parameter types it cannot read.
    static RpcRequest Parse(std::string_view payload);
    /// The parameter called name (ignoring case), or the positional one at index.
    const RpcValue* Find(std::string_view name, size_t index) const;
};

}  // namespace stilbrook::tds
