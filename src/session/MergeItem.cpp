/*
 * Prepares a merge for one item and finishes it after the rows are loaded. Configure maps the key
 * columns to document fields and, with an incremental column, turns the mark of the last run and a
 * fresh upper bound into the source's RowFilter. The mark for the next run waits in `newMark_`
 * until Record stores it, which belongs after the load, since a mark stored earlier would make the
 * next run pass over rows that a failed load never wrote. Complete carries deletes over by
 * comparing the source's keys with the collection's documents.
 */
#include "session/MergeItem.h"

#include "engine/ItemCounts.h"
#include "log/RunLog.h"
#include "mongo/LoadState.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoObjectFactory.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "mongo/MongoWriter.h"
#include "session/DeleteSync.h"
#include "session/MergeOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/SessionServices.h"
#include "session/SourceOptions.h"
#include "sqlserver/DBDictionary.h"
#include "sqlserver/DBObjectFactory.h"

namespace stilbrook {

namespace {

/// A column name as SQL Server reads it, whatever brackets it came with.
std::string QuotedColumn(std::string name) {
    // The outer brackets come off before the inner ones are doubled, so `id` and `[id]` both
    // become `[id]`.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    return "[" + ReplaceAll(name, "]", "]]") + "]";
}

/// The field the map gives source column `column`; raises when the item does
/// not take that column.
std::string FieldOfColumn(const std::vector<std::string>& columns, const std::vector<std::string>& fields,
                          const std::string& column, const std::string& collection) {
    // Columns and fields pair by position, and names match whatever their case. With columns Id
    // and Name and the single field `key`, "ID" gives `key`, while "name" has no field and falls
    // back to `Name`.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!SameText(columns[i], column)) continue;
        return i < fields.size() && !Trim(fields[i]).empty() ? fields[i] : columns[i];
    }
    throw EStilbrook("The key column " + column + " of the merge into collection " + collection +
                     " is not among the columns the session takes.");
}

}  // namespace

// Clears what an earlier item left before any check can raise: with `newMark_` and `syncDeletes_`
// reset, Record and Complete do nothing until this item sets them. `services` and `dest` are kept
// as pointers for those two calls and must live until then.
void TMergeItem::Configure(TSourceOptions& source, TMongoCollectionDestOptions& dest, const TMergeOptions& options,
                           const TSessionServices& services, bool readEverything, const std::string& range) {
    services_ = &services;
    dest_ = &dest;
    newMark_.reset();
    syncDeletes_ = false;
    source.RowFilter.clear();
    dest.MergeKeyFields.clear();
    if (options.SyncDeletes && !dest.Merges()) {
        throw EStilbrook("SyncDeletes=1 needs LoadType=Merge: only a merge knows the documents of the source's keys.");
    }
    if (options.SyncDeletes && dest.InNTo1Run) {
        throw EStilbrook("SyncDeletes=1 cannot carry deletes over into collection " + dest.Collection +
                         ", which several tables fill: each table's keys would delete the others' documents.");
    }
    if (options.SyncDeletes && !range.empty()) {
        throw EStilbrook("SyncDeletes=1 cannot carry deletes over while this process loads " + range +
                         " of the rows: every key of the other ranges would look deleted.");
    }
    // Every merge needs its key, incremental or not, so this comes before the return for items
    // without an incremental column.
    if (dest.Merges()) ConfigureKey(source, dest, options);
    if (options.IncrementalColumn.empty()) return;
    if (!dest.Merges()) {
        // A Replace would keep the changed rows alone; an Append would add a
        // changed row again, and a whole range again after a failed run.
        throw EStilbrook("IncrementalColumn reads the rows changed since the last run, and reads them again after a "
                         "run that failed: only LoadType=Merge stores each of them once in collection " +
                         dest.Collection + ".");
    }
    // The range is part of the name, so processes that load different ranges of one source do not
    // overwrite each other's marks.
    item_ = StateItem(source, dest, services, range);
    source_ = source.SourceIdentity();
    ConfigureIncremental(source, options, readEverything);
}

// Names the state of one load: database `shop` and collection `orders` give "shop.orders <- " and
// the source's identity, then any range in parentheses. Marks are looked up by this text, so a
// change to its form would leave the stored ones unfound, and every row would be read again.
std::string TMergeItem::StateItem(const TSourceOptions& source, const TMongoCollectionDestOptions& dest,
                                  const TSessionServices& services, const std::string& range) {
    return services.Mongo().Connection().Client().Database() + "." + dest.Collection + " <- " +
           source.SourceIdentity() + (range.empty() ? "" : " (" + range + ")");
}

void TMergeItem::ConfigureKey(TSourceOptions& source, TMongoCollectionDestOptions& dest,
                              const TMergeOptions& options) {
    // The session's KeyFields win over the primary key.
    std::vector<std::string> keyColumns = options.KeyFields.empty() ? source.PrimaryKeyColumns() : options.KeyFields;
    if (keyColumns.empty()) {
        throw EStilbrook("A merge into collection " + dest.Collection + " needs a key: " + source.GetItemName() +
                         " has no primary key, and the session names no KeyFields.");
    }
    std::vector<std::string> columns = source.GetSelectedColumnNames();
    // No selection means that the item takes every column.
    if (columns.empty()) columns = source.AllColumns;
    for (const auto& column : keyColumns) {
        dest.MergeKeyFields.push_back(FieldOfColumn(columns, dest.FieldNames, column, dest.Collection));
    }
    dest.IdFromKey = options.IdFromKey;
    syncDeletes_ = options.SyncDeletes;
    maxDeletePercent_ = options.MaxDeletePercent;
    std::vector<std::string> quoted;
    for (const auto& column : keyColumns) quoted.push_back(QuotedColumn(column));
    // Built from the source's own column names while RowFilter is still empty. It has to list
    // every key, also when an incremental run reads few rows, or the documents of unchanged rows
    // would look deleted.
    keySql_ = "select " + Join(quoted, ", ") + " from " + source.RowsFromSql();
}

void TMergeItem::ConfigureIncremental(TSourceOptions& source, const TMergeOptions& options, bool readEverything) {
    std::string rows = source.RowsFromSql();
    if (rows.empty()) throw EStilbrook("IncrementalColumn needs a table or a query as the source.");
    std::string column = QuotedColumn(options.IncrementalColumn);
    TDBDictionary& dictionary = services_->Database().Dictionary();
    // `top 0` fetches the column's type without reading a row.
    std::string type = dictionary.ReadFirstValue("select top 0 " + column + " from " + rows).ServerType;
    TIncrementalMark::TKind kind = TIncrementalMark::KindOfType(options.IncrementalColumn, type);
    column_ = options.IncrementalColumn;

    // `last` is set only when the stored mark can be used. `stored` may hold a mark while `last`
    // stays empty, after full=1 or a change of column or kind, and the log line at the end tells
    // these cases from a first run.
    std::optional<TIncrementalMark> last;
    std::optional<TLoadState::TMark> stored = TLoadState(services_->Mongo().Connection().Client()).Read(item_);
    if (readEverything) {
        TRunLog::Info("full=1: reading every row of " + source_ + "; the mark is recorded again");
    } else if (stored && (!SameText(stored->Column, column_) || stored->Kind != TIncrementalMark::KindName(kind))) {
        TRunLog::Warn("The last run's mark of " + source_ + " is of column " + stored->Column + ", not " + column_ +
                      ": every row is read");
    } else if (stored) {
        last = TIncrementalMark::FromText(kind, stored->Value);
    }

    if (embeddedChanges_ && kind != TIncrementalMark::TKind::RowVersion) {
        throw EStilbrook("The collection embeds other tables: its IncrementalColumn " + column_ + " must be a "
                         "rowversion, as each embedded table's, so that one mark tells which documents changed.");
    }
    // Taken before the load reads its rows, so a row that moves past the bound meanwhile is left
    // to the next run.
    std::optional<TIncrementalMark> bound = ReadBound(source, kind, column);
    std::vector<std::string> conditions;
    std::string from;
    if (last) {
        // Only the start of the reading moves back, not the mark. With a mark of 12:00:00 and an
        // overlap of 60 seconds, rows after 11:59:00 are read, which catches rows that appeared
        // late with a slightly earlier time. Rows read twice do no harm, as a merge stores each
        // once.
        TIncrementalMark start = kind == TIncrementalMark::TKind::DateTime && options.IncrementalOverlapSeconds > 0
                                     ? last->SecondsEarlier(options.IncrementalOverlapSeconds)
                                     : *last;
        conditions.push_back(column + " > " + start.Literal());
        from = column_ + " > " + start.Text();
    }
    std::string upTo;
    // The bound always has a value here, since ReadBound raises when there is none. It is
    // excluded, so the mark becomes the value before it: a bound of 500 reads below 500 and
    // records 499, and the next run's "> 499" begins at 500.
    if (kind == TIncrementalMark::TKind::RowVersion) {
        conditions.push_back(column + " < " + bound->Literal());
        upTo = column_ + " < " + bound->Text();
        newMark_ = bound->Before();
    } else if (bound) {
        // Included, unlike a rowversion bound, because this is a value found in the column and
        // becomes the mark itself.
        conditions.push_back(column + " <= " + bound->Literal());
        upTo = column_ + " <= " + bound->Text();
        // A greatest value below the mark (rows deleted since) does not move
        // the mark back.
        newMark_ = last && bound->Below(*last) ? last : bound;
    } else {
        // The column holds no value at all, so an earlier mark is carried on unchanged, and
        // without one nothing will be recorded.
        newMark_ = last;
    }
    source.RowFilter = Join(conditions, " and ");
    if (embeddedChanges_) {
        // A document is read again when its own row or an embedded row
        // changed: rowversions are one counter for the whole database.
        TIncrementalMark start = last ? *last : *bound;
        // Reading `bound` is valid because the check above lets only a rowversion column through
        // with embedded tables, and that kind always has a bound.
        std::string embedded = embeddedChanges_(last ? start.Literal() : "", bound->Literal());
        // The inner parentheses keep the item's own "and" conditions together, as in `(([v] > 5
        // and [v] < 9) or ...)`. The outer pair lets a further condition be joined with "and" and
        // still apply to both sides.
        source.RowFilter = "((" + source.RowFilter + ") or " + embedded + ")";
        TRunLog::Info("Reading also the rows of " + source_ + " whose embedded rows changed" +
                      (last ? " since the mark" : ""));
    }
    // Reached with neither a mark nor a bound. `newMark_` is then empty too, so the next run reads
    // every row again.
    if (source.RowFilter.empty()) {
        TRunLog::Info("Reading every row of " + source_ + " (" + column_ + " has no value yet)");
        return;
    }
    if (!last) {
        TRunLog::Info("Reading every row of " + source_ + " with " + upTo + (stored ? "" : " (no earlier run)"));
    } else {
        TRunLog::Info("Reading rows of " + source_ + " with " + from + (upTo.empty() ? "" : " and " + upTo));
    }
}

std::optional<TIncrementalMark> TMergeItem::ReadBound(TSourceOptions& source, TIncrementalMark::TKind kind,
                                                      const std::string& column) {
    TDBDictionary& dictionary = services_->Database().Dictionary();
    if (kind == TIncrementalMark::TKind::RowVersion) {
        // Rows of transactions still open have versions from this one up:
        // read below it, and the next run finds them once committed.
        TDBDictionary::TFirstValue active = dictionary.ReadFirstValue("select MIN_ACTIVE_ROWVERSION()");
        if (!active.Value) throw EStilbrook("SQL Server gave no MIN_ACTIVE_ROWVERSION().");
        return TIncrementalMark::FromText(kind, *active.Value);
    }
    TDBDictionary::TFirstValue greatest = dictionary.ReadFirstValue("select max(" + column + ") from " +
                                                                    source.RowsFromSql());
    // max() gives NULL for a table without rows and for a column of NULLs alone; both mean that
    // there is no upper bound.
    if (!greatest.Value) return std::nullopt;
    return TIncrementalMark::FromText(kind, *greatest.Value);
}

void TMergeItem::SyncDeletes(TItemCounts& counts, const std::function<void(const std::string&)>& report) {
    TMongoWriter& writer = dest_->MongoWriter();
    // Uses the key query and the percentage that ConfigureKey stored, so it may run only for an
    // item whose merge key has been configured.
    TDeleteSync::TResult result = TDeleteSync(*services_, writer, maxDeletePercent_).Run(keySql_);
    counts.Deleted = result.Deleted;
    report("Deleted " + std::to_string(result.Deleted) + " of the " + std::to_string(result.Held) +
           " documents of collection " + writer.Collection() + ": their key is no longer in the source");
}

void TMergeItem::Complete(TItemCounts& counts, const std::function<void(const std::string&)>& report) {
    // The flag is set in ConfigureKey alone, together with `keySql_`, so the query is there
    // whenever the flag is.
    if (syncDeletes_) SyncDeletes(counts, report);
}

void TMergeItem::Record(const TItemCounts& counts, const std::function<void(const std::string&)>& report) {
    // Empty for an item without an incremental column, and for one whose column has had no value
    // yet.
    if (!newMark_) return;
    // A rejected row lies within the range just read, so a moved mark would leave it behind for
    // good. Keeping the old mark makes the next run read the whole range again, including the rows
    // already stored, which the merge stores once.
    if (counts.Rejected > 0) {
        bool one = counts.Rejected == 1;
        report("The mark of " + source_ + " stays where it was: " + std::to_string(counts.Rejected) +
               (one ? " row was rejected, and the next run reads it again"
                    : " rows were rejected, and the next run reads them again"));
        return;
    }
    // Column and kind go with the value because the next run compares both and ignores the mark
    // when either has changed.
    TLoadState(services_->Mongo().Connection().Client())
        .Write(item_, source_, {column_, TIncrementalMark::KindName(newMark_->Kind()), newMark_->Text()});
    report("Recorded the mark " + column_ + " = " + newMark_->Text() + " of " + source_ + " for the next run");
}

}  // namespace stilbrook
