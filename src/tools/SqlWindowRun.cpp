#include "tools/SqlWindowRun.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>

#include "log/Log.h"
#include "log/Logger.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/DefinedValuesParser.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniError.h"
#include "sqlserver/UniQuery.h"
#include "sqlserver/UniScript.h"
#include "tools/ReconnectingRun.h"
#include "tools/ServerMessageText.h"

namespace stilbrook {

namespace {

// A definition line of its own is for this window, not for the server: it
// goes as an empty line, so the server's line numbers still match the
// editor's. A definition in a comment ("-- DEFINE ...") stays as it is.
std::string WithoutDefinitionLines(const std::string& script) {
    std::string out;
    std::size_t start = 0;
    while (start <= script.size()) {
        std::size_t end = script.find('\n', start);
        if (end == std::string::npos) end = script.size();
        std::string_view line(script.data() + start, end - start);
        if (Trim(std::string(line)).rfind("DEFINE", 0) != 0) out += line;
        if (end < script.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace

TSqlWindowRun::TSqlWindowRun(TUniConnection& connection, const TDBHelper& helper)
    : connection_(connection), helper_(helper) {}

TSqlWindowRun::~TSqlWindowRun() = default;

std::unique_ptr<TUniQuery> TSqlWindowRun::TakeQuery() { return std::move(query_); }

std::string TSqlWindowRun::Seconds(std::int64_t milliseconds) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, static_cast<double>(milliseconds) / 1000.0).ptr;
    return std::string(text, end);
}

std::string TSqlWindowRun::StatusText() const {
    std::string text;
    if (!returnedRows_) {
        text = std::to_string(affected_) + " Affected  ";
    } else if (recordCount_) {
        text = std::to_string(*recordCount_) + " record(s)  ";
    }
    return text + Seconds(elapsedMs_) + " second(s)";
}

void TSqlWindowRun::Run(const std::string& text) {
    query_.reset();
    returnedRows_ = false;
    messages_.clear();
    notice_.clear();
    affected_ = 0;
    recordCount_.reset();
    const auto started = std::chrono::steady_clock::now();
    const std::string script = WithoutDefinitionLines(TDefinedValuesParser(text).Substituted());
    TLog::GetLogger().Info(script);
    const std::string lower = LowerCase(Trim(script));
    TReconnectingRun reconnecting(connection_);
    try {
        if (lower.rfind("select", 0) == 0 || lower.rfind("pragma", 0) == 0) {
            reconnecting.Run(
                [&] {
                    // A pivot or a pragma cannot be counted by wrapping it.
                    bool count = lower.rfind("pragma", 0) != 0 && lower.find(" pivot") == std::string::npos &&
                                 helper_.CanUseRecordCount(connection_, script);
                    OpenQuery(script, count, false);
                },
                true);
        } else {
            reconnecting.Run([&] { RunScript(script); }, false);
        }
    } catch (const std::exception& lost) {
        // Only a lost link gets this far: the window says so in words.
        messages_.push_back({Trim(lost.what()), true});
    }
    notice_ = reconnecting.Notice();
    elapsedMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (recordCount_) messages_.push_back({std::to_string(*recordCount_) + " record(s)", false});
    messages_.push_back({Seconds(elapsedMs_) + " seconds. ", false});
}

void TSqlWindowRun::OpenQuery(const std::string& sql, bool count, bool retried) {
    auto query = std::make_unique<TUniQuery>(connection_);
    query->SQL = sql;
    query->SetRecordCountEnabled(count);
    try {
        query->Open();
    } catch (const std::exception& error) {
        if (TReconnectingRun::IsLinkFailure(error, connection_)) throw;
        const std::string message = Trim(error.what());
        if (message == "Invalid expression" && !retried) return OpenQuery(sql, count, true);
        if (count && (message.find("23") != std::string::npos ||
                      message.find("Cannot access field 'count(*)' as type Integer") != std::string::npos)) {
            return OpenQuery(sql, false, retried);
        }
        messages_.push_back({ServerMessageText(error), true});
        return;
    }
    returnedRows_ = query->Active();
    if (count && returnedRows_) {
        try {
            recordCount_ = query->RecordCount();
        } catch (const std::exception& error) {
            TLog::GetLogger().Debug(std::string("The rows could not be counted: ") + error.what());
        }
    }
    query_ = std::move(query);
}

void TSqlWindowRun::AddAffected(std::int64_t rows) {
    messages_.push_back({std::to_string(rows) + " Affected", false});
    const std::int64_t before = affected_;
    affected_ += rows;
    if (affected_ / 1000 > before / 1000 && OnProgress) {
        OnProgress("Executing... " + std::to_string(affected_) + " Affected");
    }
}

void TSqlWindowRun::RunScript(const std::string& sql) {
    auto query = std::make_unique<TUniQuery>(connection_);
    TUniScript script(connection_);
    script.SQL = sql;
    script.SetDataSet(query.get());
    script.OnResult = [this](const TScriptResult& result) {
        if (!result.IsResultSet) {
            AddAffected(result.Rows);
        } else if (result.Rows >= 0) {  // not the result the window goes on to show
            messages_.push_back({std::to_string(result.Rows) + " record(s)", false});
        }
    };
    script.OnError = [this](const std::string&, const EUniError& error) {
        if (TReconnectingRun::IsLinkFailure(error, connection_)) return;  // said in words by the run
        messages_.push_back({ServerMessageText(error), true});
        messages_.push_back({"", true});
    };
    try {
        script.Execute();
    } catch (const std::exception& error) {
        if (TReconnectingRun::IsLinkFailure(error, connection_)) throw;
        const bool reported = std::any_of(messages_.begin(), messages_.end(),
                                          [](const TSqlMessage& message) { return message.Failure; });
        if (!reported) messages_.push_back({ServerMessageText(error), true});
        // The failed batch may have left the session in a transaction or
        // worse: the next run starts on a fresh one.
        query.reset();
        connection_.Disconnect();
        connection_.Connect();
        return;
    }
    returnedRows_ = query->Active();
    if (returnedRows_) query_ = std::move(query);
}

}  // namespace stilbrook
