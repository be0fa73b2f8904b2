/*
 * Routes an RPC call to a statement run. The numbered procedures each supply statement text, a
 * declaration string and the index of the first real value; Execute then pairs values with
 * declarations, presets them on the executor and runs the text. Prepared statements are kept in
 * prepared_ under integer handles, so a prepare must come before an execute or unprepare of the
 * same handle on the same object.
 */
#include "ProcedureCall.h"

#include <utility>
#include <vector>

#include "SqlError.h"
#include "SqlToken.h"
#include "SqlTokenizer.h"
#include "TokenWriter.h"

namespace stilbrook::tds {

namespace {

// "@P1 int, @P2 nvarchar(4000) OUTPUT" -> {{"@P1", "int"}, {"@P2", "nvarchar(4000)"}}
std::vector<std::pair<std::string, std::string>> Declarations(const std::string& declarations) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string name, type;
    int depth = 0;
    auto flush = [&] {
        if (!name.empty()) out.emplace_back(name, type);
        name.clear();
        type.clear();
    };
    for (const auto& t : SqlTokenizer::Tokenize(declarations)) {
        if (t.IsSymbol("(")) ++depth;
        if (t.IsSymbol(")")) --depth;
        // Only a comma outside parentheses ends a declaration. In "@a decimal(10,2), @b int" the
        // first comma is met at depth 1 and stays in the type, the second at depth 0 and flushes
        // @a.
        if (depth == 0 && t.IsSymbol(",")) {
            flush();
        } else if (t.kind == SqlTokenKind::Variable && name.empty()) {
            name = t.text;
        } else if (!t.Is("output") && !t.Is("out")) {
            type += t.text;
        }
    }
    // The last declaration has no comma after it. For an empty string the name is still empty, so
    // nothing is added.
    flush();
    return out;
}

// An absent, null or non-text value reads as an empty string, so callers need no separate null
// check.
std::string TextOf(const RpcValue* v) { return v && v->kind == RpcValue::Kind::Text ? v->bytes : ""; }

RpcValue TextValue(std::string s) { return {RpcValue::Kind::Text, 0, 0, std::move(s)}; }

}  // namespace

namespace {
enum ProcedureId : uint16_t { kPrepare = 11, kExecute = 12, kPrepExec = 13, kUnprepare = 15 };
}

void ProcedureCall::Run(const RpcRequest& request, BatchExecutor& executor, TdsResponse& response) {
    switch (request.procedureId) {
        case RpcRequest::kExecuteSqlId: {
            // The statement and the declarations come first, whatever a driver names them.
            const auto& p = request.parameters;
            if (p.empty() || p[0].value.kind != RpcValue::Kind::Text)
                throw SqlError(214, "Procedure expects parameter '@statement' of type 'ntext/nchar/nvarchar'.");
            // Values start at index 2, after the statement and the declarations. With a statement
            // alone the declaration list is empty.
            return Execute(p[0].value.bytes, p.size() > 1 ? TextOf(&p[1].value) : "", request, 2, executor);
        }
        case kPrepare:
            Prepare(request, response);
            return;
        case kPrepExec: {
            // Prepare has just inserted this handle, so at() finds it. Values start at index 3,
            // after the handle, declarations and statement.
            const Prepared& p = prepared_.at(Prepare(request, response));
            return Execute(p.statement, p.declarations, request, 3, executor);
        }
        case kExecute: {
            // Here only the handle precedes the values, hence the first value at index 1.
            const Prepared& p = Lookup(request);
            return Execute(p.statement, p.declarations, request, 1, executor);
        }
        case kUnprepare:
            Lookup(request);  // an unknown handle is an error, as in SQL Server
            // Indexing parameters[0] relies on Lookup having thrown already for an empty parameter
            // list.
            prepared_.erase(static_cast<int32_t>(request.parameters[0].value.integer));
            return;
        default:
            break;
    }
    // sp_tables is matched by name because the request parser gives it no number, which brings it
    // to the default case.
    if (request.procedure == "sp_tables") return Tables(request, executor);
    std::string name = request.procedure.empty() ? "#" + std::to_string(request.procedureId) : request.procedure;
    throw SqlError(50000, "The procedure '" + name + "' is not supported by tds-test-server; send SQL batches.");
}

int32_t ProcedureCall::Prepare(const RpcRequest& request, TdsResponse& response) {
    // @handle OUTPUT, @params, @stmt: the new handle goes back as a return value.
    if (request.parameters.size() < 3 || request.parameters[2].value.kind != RpcValue::Kind::Text)
        throw SqlError(8144, "Procedure or function has too few arguments specified.");
    // The counter moves on even when handles are erased, so a stale handle does not reach a newer
    // statement.
    int32_t handle = nextHandle_++;
    prepared_[handle] = Prepared{request.parameters[2].value.bytes, TextOf(&request.parameters[1].value)};
    TokenWriter(response.ReturnValues()).ReturnValueInt(0, request.parameters[0].name, handle);
    return handle;
}

const ProcedureCall::Prepared& ProcedureCall::Lookup(const RpcRequest& request) const {
    // A call without parameters gets the same error as an unknown handle. So does a null handle:
    // its integer is 0, and handles start at 1.
    auto it = request.parameters.empty() ? prepared_.end() : prepared_.find(static_cast<int32_t>(request.parameters[0].value.integer));
    if (it == prepared_.end()) throw SqlError(8179, "Could not find prepared statement with handle.");
    return it->second;
}

void ProcedureCall::Execute(const std::string& statement, const std::string& declarations, const RpcRequest& request,
                            size_t firstValue, BatchExecutor& executor) {
    auto declared = Declarations(declarations);
    // Values come by name or, as FreeTDS sends them, in the order declared.
    for (size_t i = firstValue; i < request.parameters.size(); ++i) {
        const auto& p = request.parameters[i];
        // With values starting at index 2, parameter 3 takes declaration 1 unless its name matches
        // another one. A name that matches no declaration keeps this position.
        size_t position = i - firstValue;
        for (size_t k = 0; k < declared.size() && !p.name.empty(); ++k)
            if (SqlToken::EqualsIgnoreCase(declared[k].first, p.name)) position = k;
        if (position >= declared.size()) throw SqlError(8144, "Procedure or function has too many arguments specified.");
        executor.Preset(declared[position].first, declared[position].second, p.value);
    }
    executor.Run(statement);
}

void ProcedureCall::Tables(const RpcRequest& request, BatchExecutor& executor) {
    // Missing patterns match everything; @table_type is a quoted list: 'TABLE','VIEW'.
    const char* names[] = {"@table_name", "@table_owner", "@table_qualifier"};
    // The order of names matters: i is also the position Find falls back to when the parameter is
    // unnamed.
    for (size_t i = 0; i < 3; ++i) {
        std::string pattern = TextOf(request.Find(names[i], i));
        executor.Preset(names[i], "nvarchar(384)", TextValue(pattern.empty() ? "%" : pattern));
    }
    const RpcValue* types = request.Find("@table_type", 3);
    // A missing type list is preset as a null value, which makes the IS NULL branch of the query
    // accept both tables and views.
    executor.Preset("@table_type", "varchar(100)", types ? *types : RpcValue{});
    // The type is searched for with its quotes, so TABLE matches the list 'TABLE','VIEW' only as a
    // whole quoted entry.
    executor.Run(
        "SELECT TABLE_CATALOG AS TABLE_QUALIFIER, TABLE_SCHEMA AS TABLE_OWNER, TABLE_NAME, "
        "CASE TABLE_TYPE WHEN 'BASE TABLE' THEN 'TABLE' ELSE 'VIEW' END AS TABLE_TYPE, "
        "CAST(NULL AS varchar(254)) AS REMARKS "
        "FROM INFORMATION_SCHEMA.TABLES "
        "WHERE TABLE_NAME LIKE @table_name AND TABLE_SCHEMA LIKE @table_owner AND TABLE_CATALOG LIKE @table_qualifier "
        "AND (@table_type IS NULL OR instr(@table_type, '''' || CASE TABLE_TYPE WHEN 'BASE TABLE' THEN 'TABLE' "
        "ELSE 'VIEW' END || '''') > 0) "
        "ORDER BY 4, 1, 2, 3");
}

}  // namespace stilbrook::tds
