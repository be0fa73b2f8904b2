#include "session/ContentCheck.h"

#include <memory>
#include <optional>
#include <string_view>

#include "engine/ConvertPlan.h"
#include "engine/ItemCounts.h"
#include "mongo/BsonDocument.h"
#include "mongo/DocumentPrefetch.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoObjectFactory.h"
#include "mongo/MongoQuery.h"
#include "mongo/MongoWriter.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "session/KeyRanges.h"
#include "session/MergeOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/SessionServices.h"
#include "session/SourceOptions.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "sqlserver/DBReader.h"

namespace stilbrook {

namespace {

constexpr std::int32_t kBatch = 1000;

/// The column as ORDER BY must sort it to meet MongoDB's order of what the
/// writer makes of it: text by its code points, not by the database's
/// collation; a GUID as its text, whose bytes the writer stores in that
/// order (SQL Server sorts GUIDs by their last group first).
std::string OrderTerm(const std::string& column, const std::string& serverType) {
    std::string type = LowerCase(serverType);
    std::string quoted = TKeyRanges(column, serverType).Quoted();
    if (type == "uniqueidentifier") return "convert(char(36), " + quoted + ") collate Latin1_General_BIN2";
    for (const char* text : {"char", "varchar", "nchar", "nvarchar", "sysname"}) {
        if (type == text) return quoted + " collate Latin1_General_BIN2";
    }
    return quoted;
}

std::string Listed(const std::vector<std::string>& keys, std::int64_t count) {
    std::string text = Join(keys, ", ");
    if (count > static_cast<std::int64_t>(keys.size())) text += ", ...";
    return text;
}

}  // namespace

void TContentCheck::Configure(TSourceOptions& source, TMongoCollectionDestOptions& dest,
                              const TMergeOptions& options, const TConvertPlan& plan) {
    services_ = &source.Services();
    dest_ = &dest;
    notCompared_.clear();
    keyColumns_.clear();
    sql_.clear();
    if (dest.InNTo1Run) {
        notCompared_ = "collection " + dest.Collection + " gathers the rows of several tables";
        return;
    }
    if (plan.Rows.Part) {
        notCompared_ = "the item loads part of the rows of " + source.GetItemName();
        return;
    }
    if (source.RowsFromSql().empty()) {
        notCompared_ = "the source is neither a table nor a query";
        return;
    }
    if (!dest.Merges() && !SameText(dest.LoadType, "Replace")) {
        std::int64_t held = services_->Mongo().Connection().Client().Count(dest.Collection);
        if (held > 0) {
            notCompared_ = "the run appends to the " + std::to_string(held) + " documents collection " +
                           dest.Collection + " held before it";
            return;
        }
    }
    columns_ = source.GetSelectedColumnNames();
    if (columns_.empty()) columns_ = source.AllColumns;
    keyColumns_ = KeyColumns(source, options);
    sql_ = SourceSql(source);
}

std::vector<std::string> TContentCheck::KeyColumns(TSourceOptions& source, const TMergeOptions& options) const {
    std::vector<std::string> keys = options.KeyFields.empty() ? source.PrimaryKeyColumns() : options.KeyFields;
    for (const auto& key : keys) {
        bool taken = false;
        for (const auto& column : columns_) taken = taken || SameText(column, key);
        if (!taken) return {};
    }
    return keys;
}

std::string TContentCheck::SourceSql(TSourceOptions& source) const {
    std::string sql = "select * from " + source.RowsFromSql();
    if (keyColumns_.empty()) return sql;
    std::vector<std::pair<std::string, std::string>> types = source.ColumnServerTypes();
    std::vector<std::string> terms;
    for (const auto& key : keyColumns_) {
        std::string type;
        for (const auto& [name, serverType] : types) {
            if (SameText(name, key)) type = serverType;
        }
        terms.push_back(OrderTerm(key, type));
    }
    return sql + " order by " + Join(terms, ", ");
}

std::vector<std::string> TContentCheck::KeyPaths() const {
    const TMongoWriter& writer = dest_->MongoWriter();
    if (writer.Upserts()) {
        if (writer.IdFromKey() && writer.IdFromRows()) return {"_id"};
        return writer.KeyFields();
    }
    std::vector<std::string> fields = writer.FieldNames();
    std::vector<std::string> paths;
    for (const auto& key : keyColumns_) {
        for (std::size_t i = 0; i < columns_.size() && i < fields.size(); ++i) {
            if (SameText(columns_[i], key)) {
                paths.push_back(fields[i]);
                break;
            }
        }
    }
    return paths;
}

TContentComparer::TNext TContentCheck::OpenSource(std::int64_t& untyped) {
    TMongoWriter& writer = dest_->MongoWriter();
    std::shared_ptr<TDBReader> reader = services_->Readers().CreateDataReader();
    reader->SetSourceKind("Query");
    reader->SetSqlText(sql_);
    reader->Open();
    std::vector<int> at;
    for (const auto& column : columns_) {
        int found = -1;
        for (int i = 0; i < reader->GetColumnCount() && found < 0; ++i) {
            if (SameText(reader->GetColumnName(i), column)) found = i;
        }
        if (found < 0) throw EStilbrook("The source, read again to compare it, has no column " + column + ".");
        at.push_back(found);
    }
    if (at.size() != writer.FieldNames().size()) {
        throw EStilbrook("The source, read again to compare it, gives " + std::to_string(at.size()) +
                         " columns for the " + std::to_string(writer.FieldNames().size()) + " fields of " +
                         writer.Collection() + ".");
    }
    untyped = 0;
    auto values = std::make_shared<std::vector<std::optional<std::string_view>>>(at.size());
    auto first = std::make_shared<bool>(true);
    // Read and typed on a thread of its own while the merge reads the
    // collection: the writer's typing state is not what its lease renewal
    // uses, and nothing else uses the writer meanwhile.
    untypedReason_.clear();
    std::string* reason = &untypedReason_;
    auto rows = std::make_shared<TDocumentPrefetch>([reader, at, values, first, &untyped, reason,
                                                     &writer](std::string& into) {
        while (true) {
            if (!*first) reader->Next();
            *first = false;
            if (!reader->HasNext()) return false;
            for (std::size_t i = 0; i < at.size(); ++i) {
                (*values)[i] = reader->IsNull(at[i]) ? std::nullopt : std::optional(reader->FilteredValue(at[i]));
            }
            std::size_t size = into.size();
            try {
                writer.AppendStoredDocument(*values, into);
                return true;
            } catch (const std::exception& error) {
                // A value the load could not type either: its row was
                // rejected. Said once the thread is done with it.
                into.resize(size);
                if (untyped++ == 0) *reason = error.what();
            }
        }
    });
    return [rows](TBsonView& document) { return rows->Next(document); };
}

TContentComparer::TNext TContentCheck::OpenTarget(const std::vector<std::string>& paths) {
    TMongoWriter& writer = dest_->MongoWriter();
    TBsonDocument sort;
    for (const auto& path : paths) sort.AppendInt32(path, 1);
    auto documents = std::make_shared<TMongoQuery>(services_->Mongo().Connection().Client(),
                                                   writer.WriteCollection(), TBsonDocument(), TBsonDocument(),
                                                   TMongoQuery::TOrder{std::move(sort), kBatch});
    auto read = std::make_shared<std::int64_t>(0);
    return [documents, read, &writer](TBsonView& document) {
        // A long comparison keeps the collection's lease.
        if (++*read % kBatch == 0) writer.KeepTarget();
        return documents->Next(document);
    };
}

TContentComparer::TResult TContentCheck::Compare(std::int64_t& untyped) {
    std::vector<std::string> paths = keyColumns_.empty() ? std::vector<std::string>() : KeyPaths();
    bool idFromRows = dest_->MongoWriter().IdFromRows();
    // A comparison of the whole reads the collection in no order.
    return TContentComparer(paths, idFromRows)
        .Compare([this, &untyped] { return OpenSource(untyped); },
                 [this, paths] { return OpenTarget(paths); });
}

TContentOutcome TContentCheck::Check(const TItemCounts& counts,
                                     const std::function<void(const std::string&)>& report) {
    if (!notCompared_.empty()) {
        TContentOutcome outcome;
        outcome.Line = "Content not compared: " + notCompared_;
        report(outcome.Line);
        return outcome;
    }
    std::int64_t untyped = 0;
    TContentComparer::TResult result = Compare(untyped);
    return Verdict(result, untyped, counts, report);
}

TContentOutcome TContentCheck::Verdict(const TContentComparer::TResult& result, std::int64_t untyped,
                                       const TItemCounts& counts,
                                       const std::function<void(const std::string&)>& report) const {
    TContentOutcome outcome;
    outcome.Compared = true;
    outcome.ByKey = result.ByKey;
    outcome.SourceRows = result.SourceDocuments + untyped;
    outcome.Documents = result.TargetDocuments;
    const std::string collection = dest_->MongoWriter().Collection();
    if (!result.ByKey) {
        std::string how = "compared as a whole by a hash of each document, as " + result.WhyByHash;
        if (counts.Rejected > 0 || untyped > 0) {
            outcome.Compared = false;
            outcome.Line = "Content not compared: " + how + ", which cannot leave out the " +
                           std::to_string(counts.Rejected) + " rejected rows";
        } else if (result.HashesEqual) {
            outcome.Same = true;
            outcome.Equal = result.TargetDocuments;
            outcome.Line = "Content verified: " + std::to_string(outcome.Equal) + " documents equal (" + how +
                           "; no document is named)";
        } else {
            outcome.Line = "CONTENT DIFFERS: the " + std::to_string(result.TargetDocuments) + " documents of " +
                           collection + " are not the " + std::to_string(outcome.SourceRows) +
                           " rows of the source (" + how + "; the documents that differ cannot be named)";
        }
        report(outcome.Line);
        return outcome;
    }
    outcome.Equal = result.Equal;
    outcome.Missing = result.Missing + untyped;
    outcome.Extra = result.Extra;
    outcome.Different = result.Different;
    bool onlyRejected = outcome.Missing > 0 && outcome.Missing == counts.Rejected && outcome.Extra == 0 &&
                        outcome.Different == 0;
    outcome.Same = (outcome.Missing == 0 && outcome.Extra == 0 && outcome.Different == 0) || onlyRejected;
    if (outcome.Same) {
        outcome.Line = "Content verified: " + std::to_string(outcome.Equal) + " documents equal";
        if (onlyRejected) {
            outcome.Line += "; the " + std::to_string(outcome.Missing) +
                            " rows not in the collection are as many as were rejected";
        }
        report(outcome.Line);
        return outcome;
    }
    outcome.Line = "CONTENT DIFFERS: " + std::to_string(outcome.Missing) + " missing, " +
                   std::to_string(outcome.Extra) + " extra, " + std::to_string(outcome.Different) + " different (" +
                   std::to_string(outcome.Equal) + " equal)";
    report(outcome.Line);
    if (result.Missing > 0) report("Missing from " + collection + ": " + Listed(result.MissingKeys, result.Missing));
    if (untyped > 0) {
        report("Missing from " + collection + ": " + std::to_string(untyped) + " rows that cannot be typed (" +
               untypedReason_ + ")");
    }
    if (result.Extra > 0) report("Extra in " + collection + ": " + Listed(result.ExtraKeys, result.Extra));
    for (const auto& difference : result.Differences) report("Different in " + collection + ": " + difference);
    return outcome;
}

}  // namespace stilbrook
