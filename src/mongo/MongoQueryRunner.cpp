#include "mongo/MongoQueryRunner.h"

#include <cstring>
#include <optional>
#include <regex>

#include "log/Log.h"
#include "log/Logger.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoQuery.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

const char* const kSupportedForms =
    "Supported forms: db.<collection>.find(filter, projection)[.sort(order)][.skip(n)][.limit(n)], "
    "db.<collection>.count(filter), db.<collection>.countDocuments(filter), "
    "db.<collection>.find(filter).count(), db.<collection>.distinct(field, filter), "
    "db.<collection>.aggregate([stages]), db.runCommand({command}), db.getCollectionNames(); "
    "db.getCollection(\"<name>\") in place of db.<collection> for any name, dots included.";

TBsonDocument ParseOrEmpty(const std::string& json) {
    return Trim(json).empty() ? TBsonDocument() : TBsonDocument::FromJson(json);
}

/// The arguments of a call, read as the items of a JSON array.
TBsonDocument ArgumentsOf(const std::string& call) {
    auto open = call.find('(');
    auto close = call.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        throw EStilbrook("Unsupported query text. " + std::string(kSupportedForms));
    }
    return TBsonDocument::FromJson("{\"a\":[" + call.substr(open + 1, close - open - 1) + "]}")
        .GetArray("a");
}

TBsonDocument Argument(const TBsonDocument& arguments, std::size_t index) {
    std::string key = std::to_string(index);
    if (!arguments.Has(key) || arguments.TypeOf(key) != TBsonType::Document) return TBsonDocument();
    return arguments.GetDocument(key);
}

std::string NamesAsJson(const TBsonDocument& firstBatch) {
    TBsonDocument names;
    std::size_t i = 0;
    for (const auto& index : firstBatch.Keys()) {
        names.AppendUtf8(std::to_string(i++), firstBatch.GetDocument(index).GetString("name"));
    }
    TBsonDocument wrapper;
    wrapper.AppendArray("names", names);
    return wrapper.ToJson();
}

// The text inside the parentheses of a chained call such as ".sort(" up
// to its matching ")"; std::nullopt when the text has no such call.
std::optional<std::string> ChainedArgument(const std::string& text, const std::string& lower, const char* call) {
    auto at = lower.find(call);
    if (at == std::string::npos) return std::nullopt;
    std::size_t start = at + std::strlen(call);
    int depth = 1;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) return text.substr(start, i - start);
    }
    return text.substr(start);
}

/// A collection and the call on it: "<name>.<rest>", or
/// "getCollection('<name>').<rest>" for names the first form cannot
/// carry, such as names with dots.
struct TCollectionCall {
    std::string Collection;
    std::string Rest;
};

TCollectionCall SplitCollectionCall(const std::string& call) {
    static const std::regex named(R"re(^getCollection\(\s*(?:"([^"]*)"|'([^']*)')\s*\)\s*\.([\s\S]*)$)re");
    std::smatch match;
    if (std::regex_match(call, match, named)) {
        return {match[1].matched ? match[1].str() : match[2].str(), match[3].str()};
    }
    auto dot = call.find('.');
    if (dot == std::string::npos) return {call, ""};
    return {call.substr(0, dot), call.substr(dot + 1)};
}

std::int64_t ParseCount(const std::string& number) {
    long long value = 0;
    if (!TryParseInt64(Trim(number), value)) throw EStilbrook("'" + number + "' is not a valid integer value");
    return value;
}

}  // namespace

TMongoQueryRunner::TFindText TMongoQueryRunner::ParseFindText(const std::string& text) {
    TFindText find;
    std::string call = Trim(text);
    if (call.rfind("db.", 0) == 0) call = call.substr(3);
    TCollectionCall split;
    if (call.rfind("getCollection(", 0) == 0) {
        split = SplitCollectionCall(call);
    } else {
        auto findAt = call.find(".find");
        split = {call.substr(0, findAt), findAt == std::string::npos ? "" : call.substr(findAt + 1)};
    }
    find.Collection = Trim(split.Collection);
    std::string arguments = split.Rest.rfind("find", 0) == 0 ? split.Rest.substr(4) : "";
    auto open = arguments.find('(');
    arguments = open == std::string::npos ? "" : arguments.substr(open + 1);
    auto chained = arguments.find(").");
    if (chained != std::string::npos) {
        arguments = arguments.substr(0, chained);
        while (!arguments.empty() && static_cast<unsigned char>(arguments.back()) <= ' ') arguments.pop_back();
        if (!arguments.empty() && arguments.back() == ')') arguments.pop_back();
    } else {
        arguments = arguments.substr(0, arguments.rfind(')'));
    }
    if (!Trim(arguments).empty()) {
        static const std::regex separator(R"(\}\s*,\s*\{)");
        std::smatch match;
        if (std::regex_search(arguments, match, separator)) {
            find.Filter = arguments.substr(0, static_cast<std::size_t>(match.position())) + "}";
            find.Selector = "{" + arguments.substr(static_cast<std::size_t>(match.position() + match.length()));
        } else {
            find.Filter = arguments;
        }
    }
    std::string lower = LowerCase(text);
    if (auto limit = ChainedArgument(text, lower, ".limit(")) find.Limit = ParseCount(*limit);
    if (auto skip = ChainedArgument(text, lower, ".skip(")) find.Skip = ParseCount(*skip);
    if (auto sort = ChainedArgument(text, lower, ".sort(")) find.Sort = Trim(*sort);
    return find;
}

std::int64_t TMongoQueryRunner::RunQueryText(TMongoClient& client, const std::string& text,
                                             std::vector<std::string>& output,
                                             std::int64_t mostDocuments) {
    output.clear();
    if (IsFindText(text)) return RunFind(client, text, output, mostDocuments);
    output.push_back(RunShellForm(client, text));
    return 0;
}

bool TMongoQueryRunner::IsFindText(const std::string& text) {
    std::string lower = LowerCase(text);
    return lower.find(".find") != std::string::npos && lower.find(".count(") == std::string::npos;
}

std::unique_ptr<TMongoQuery> TMongoQueryRunner::StartFind(TMongoClient& client, const std::string& text,
                                                       std::int64_t& limit) {
    TFindText find = ParseFindText(text);
    TLogger& log = TLog::GetLogger();
    log.Debug("Query: " + text);
    log.Debug("QueryJson: " + find.Filter);
    log.Debug("SelectorJson: " + find.Selector);
    limit = find.Limit;
    return std::make_unique<TMongoQuery>(client, find.Collection, ParseOrEmpty(find.Filter),
                                         ParseOrEmpty(find.Selector), ParseOrEmpty(find.Sort), find.Skip);
}

std::int64_t TMongoQueryRunner::RunFind(TMongoClient& client, const std::string& text,
                                        std::vector<std::string>& output,
                                        std::int64_t mostDocuments) {
    std::int64_t limit = 0;
    std::unique_ptr<TMongoQuery> query = StartFind(client, text, limit);
    std::int64_t most = mostDocuments > 0 ? mostDocuments : limit;
    TBsonDocument document;
    std::int64_t count = 0;
    while ((most <= 0 || count < most) && query->Next(document)) {
        output.push_back(document.ToJson());
        ++count;
    }
    return count;
}

std::string TMongoQueryRunner::RunShellForm(TMongoClient& client, const std::string& text) {
    std::string call = Trim(text);
    if (call.rfind("db.", 0) != 0) throw EStilbrook("Unsupported query text. " + std::string(kSupportedForms));
    call = call.substr(3);
    if (call.rfind("runCommand(", 0) == 0) return client.RunCommand(Argument(ArgumentsOf(call), 0)).ToJson();
    if (call.rfind("getCollectionNames(", 0) == 0) {
        TBsonDocument command;
        command.AppendInt32("listCollections", 1);
        command.AppendBool("nameOnly", true);
        TBsonDocument answer = client.RunCommand(command);
        return NamesAsJson(answer.GetDocument("cursor").GetArray("firstBatch"));
    }
    const auto [collection, rest] = SplitCollectionCall(call);
    if (rest.empty()) throw EStilbrook("Unsupported query text. " + std::string(kSupportedForms));
    TBsonDocument command;
    if (rest.rfind("count(", 0) == 0 || rest.rfind("countDocuments(", 0) == 0 ||
        (rest.rfind("find(", 0) == 0 && rest.find(".count(") != std::string::npos)) {
        std::string filterCall = rest.rfind("find(", 0) == 0 ? rest.substr(0, rest.find(".count(")) : rest;
        command.AppendUtf8("count", collection);
        command.AppendDocument("query", Argument(ArgumentsOf(filterCall), 0));
        return std::to_string(client.RunCommand(command).GetInt64("n"));
    }
    if (rest.rfind("distinct(", 0) == 0) {
        TBsonDocument arguments = ArgumentsOf(rest);
        command.AppendUtf8("distinct", collection);
        command.AppendUtf8("key", arguments.Has("0") ? arguments.GetString("0") : "");
        command.AppendDocument("query", Argument(arguments, 1));
        TBsonDocument values;
        values.AppendArray("values", client.RunCommand(command).GetArray("values"));
        return values.ToJson();
    }
    if (rest.rfind("aggregate(", 0) == 0) {
        TBsonDocument arguments = ArgumentsOf(rest);
        command.AppendUtf8("aggregate", collection);
        command.AppendArray("pipeline", arguments.Has("0") ? arguments.GetArray("0") : TBsonDocument());
        command.AppendDocument("cursor", TBsonDocument());
        TBsonDocument result;
        result.AppendArray("result", client.RunCommand(command).GetDocument("cursor").GetArray("firstBatch"));
        return result.ToJson();
    }
    throw EStilbrook("Unsupported query text. " + std::string(kSupportedForms));
}

}  // namespace stilbrook
