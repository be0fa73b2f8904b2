/*
 * Reads the rows of embedded tables alongside the root's and places them in the documents being
 * built, as a merge of sorted streams. The nodes form a tree: Resolve checks the columns, settles
 * the sort keys and writes the SQL from the top down, and Open then starts a stream for a node or
 * reads a small table into memory. EmbedInto takes the rows that match the parent's position,
 * passes its own position to the nodes below, and counts the rows it moves past. The streams only
 * go forward, so parents have to come in key order, and a stream's first columns are its keys,
 * which begin with those of its parent. ReferToRoot belongs between Resolve and Open, as it can
 * still turn the cache off.
 */
#include "embed/EmbedNode.h"

#include <algorithm>

#include "base/ConfigSettings.h"
#include "engine/TxtWriter.h"
#include "log/RunLog.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoWriter.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "sqlserver/DBDictionary.h"
#include "sqlserver/DBReader.h"
#include "sqlserver/TableInfo.h"

namespace stilbrook {

namespace {

/// The bytes an element adds to its array beyond its own: its type, its
/// index as a key, and the key's end.
constexpr std::int64_t kElementOverhead = 12;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

// Returns the name as the table spells it, so that later exact searches find a column the settings
// wrote in another case.
std::string ColumnIn(const TTableInfo& info, const std::string& column, const std::string& table) {
    for (const auto& name : info.Columns) {
        if (SameText(name, column)) return name;
    }
    throw EStilbrook(table + " has no column " + column + ".");
}

}  // namespace

TEmbedNode::TEmbedNode(TEmbedding embedding, TEmbedNode* parent, int alias)
    : embedding_(std::move(embedding)), parent_(parent), alias_(alias) {}

TEmbedNode::~TEmbedNode() = default;

// A closing bracket inside the name is doubled: a]b becomes [a]]b].
std::string TEmbedNode::Quote(const std::string& name) const { return "[" + ReplaceAll(name, "]", "]]") + "]"; }

std::string TEmbedNode::Qualified() const {
    return Quote(embedding_.Schema.empty() ? "dbo" : embedding_.Schema) + "." + Quote(embedding_.Table);
}

std::string TEmbedNode::Name() const {
    return (embedding_.Schema.empty() ? "dbo" : embedding_.Schema) + "." + embedding_.Table;
}

// For a many-to-many embedding the orphans are rows of the link table, so that table is named
// instead of the embedded one.
std::string TEmbedNode::OrphanName() const {
    if (embedding_.Kind != TEmbedding::TKind::ManyToMany) return Name();
    return (embedding_.LinkSchema.empty() ? "dbo" : embedding_.LinkSchema) + "." + embedding_.LinkTable;
}

std::string TEmbedNode::OrphanTable() const {
    if (embedding_.Kind != TEmbedding::TKind::ManyToMany) return Qualified();
    return Quote(embedding_.LinkSchema.empty() ? "dbo" : embedding_.LinkSchema) + "." + Quote(embedding_.LinkTable);
}

// Pairs the two lists by position, so `otherColumns` must be at least as long as `columns`. One
// pair gives "[e1].[order_id] = [e0].[id]", and more are joined with "and".
std::string TEmbedNode::On(const std::string& alias, const std::vector<std::string>& columns,
                           const std::string& other, const std::vector<std::string>& otherColumns) const {
    std::vector<std::string> terms;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        terms.push_back(alias + "." + Quote(columns[i]) + " = " + other + "." + Quote(otherColumns[i]));
    }
    return Join(terms, " and ");
}

// These are inner joins, so a row without a parent is not in a joined stream at all;
// BuildOrphanSql finds such rows with a query of its own. The root is [e0], which BuildQueries
// names.
std::string TEmbedNode::OwnJoin() const {
    std::string parent = parent_ != nullptr ? parent_->Alias() : "[e0]";
    if (embedding_.Kind != TEmbedding::TKind::ManyToMany) {
        return " join " + Qualified() + " as " + Alias() + " on " +
               On(Alias(), embedding_.Columns, parent, embedding_.ParentColumns);
    }
    // The link's alias takes this node's number, so that several link tables in one chain do not
    // clash.
    std::string link = "[l" + std::to_string(alias_) + "]";
    return " join " + OrphanTable() + " as " + link + " on " +
           On(link, embedding_.LinkParentColumns, parent, embedding_.ParentColumns) + " join " + Qualified() +
           " as " + Alias() + " on " + On(Alias(), embedding_.Columns, link, embedding_.LinkColumns);
}

// The parent's joins come first, since each join refers to an alias the ones before it have
// introduced.
std::string TEmbedNode::ChainJoins() const { return (parent_ != nullptr ? parent_->ChainJoins() : "") + OwnJoin(); }

// Builds an "exists" that holds for a root row when a row of this table below it, or of its link
// table, changed between the two versions. The query starts at this table and climbs by `parent_`,
// adding one join a level, until the topmost node ties it to `root`.
std::string TEmbedNode::ChangeCondition(const std::string& root, const std::string& lower,
                                        const std::string& upper) const {
    bool link = embedding_.Kind == TEmbedding::TKind::ManyToMany;
    if (embedding_.IncrementalColumn.empty() || (link && embedding_.LinkIncrementalColumn.empty())) {
        throw EStilbrook("The embedded table " + Name() + " names no IncrementalColumn" +
                         (link ? " and LinkIncrementalColumn" : "") + ": a merge by a rowversion reads again only "
                         "the documents whose rows changed, and a change of its rows would not be seen.");
    }
    // Both ends are left out of the range. With an empty `lower` just the upper bound is tested,
    // as for a first load.
    auto between = [&](const std::string& column) {
        std::string term = column + " < " + upper;
        return lower.empty() ? term : "(" + column + " > " + lower + " and " + term + ")";
    };
    // From this table up to the one right under the root, which the root's
    // row of the outer query is matched with.
    std::string own = "[c" + std::to_string(alias_) + "]";
    std::string changed = between(own + "." + Quote(embedding_.IncrementalColumn));
    std::string from = Qualified() + " as " + own;
    const TEmbedNode* node = this;
    std::string alias = own;
    while (true) {
        const TEmbedding& e = node->embedding_;
        std::string above = node->parent_ != nullptr ? "[c" + std::to_string(node->parent_->alias_) + "]" : root;
        std::string match;
        std::string via = alias;
        std::vector<std::string> columns = e.Columns;
        if (e.Kind == TEmbedding::TKind::ManyToMany) {
            // With a link table, the side that faces the parent is the link, so `via` and
            // `columns` move to it before the parent is joined.
            std::string linkAlias = "[k" + std::to_string(node->alias_) + "]";
            from += " join " + node->OrphanTable() + " as " + linkAlias + " on " +
                    On(linkAlias, e.LinkColumns, alias, e.Columns);
            // The link's own version counts for this node alone; links further up serve just to
            // reach the root. The brackets keep the "or" from mixing with the "and" of the final
            // condition.
            if (node == this) changed = "(" + changed + " or " + between(linkAlias + "." + Quote(e.LinkIncrementalColumn)) + ")";
            via = linkAlias;
            columns = e.LinkParentColumns;
        }
        // A node two levels down joins [c2] to [c1] in the first round, and in the second ends
        // here with [c1] matched to the root.
        if (node->parent_ == nullptr) {
            return "exists (select 1 from " + from + " where " + On(via, columns, root, e.ParentColumns) + " and " +
                   changed + ")";
        }
        from += " join " + node->parent_->Qualified() + " as " + above + " on " + On(via, columns, above, e.ParentColumns);
        node = node->parent_;
        alias = above;
    }
}

// The order of the steps matters: the keys need the primary key, the queries need keys and
// columns, and a child starts from its parent's keys. The parent is therefore finished up to its
// queries before its children are resolved.
void TEmbedNode::Resolve(TDBDictionary& dictionary, const TEmbedRoot& root) {
    std::unique_ptr<TTableInfo> info = dictionary.GetTableInfo(embedding_.Schema.empty() ? "dbo" : embedding_.Schema,
                                                               embedding_.Table);
    if (info->Columns.empty()) throw EStilbrook("The embedded table " + Name() + " is not there, or has no columns.");
    // Stored back in the table's spelling, which the type lookups further on use.
    for (auto& column : embedding_.Columns) column = ColumnIn(*info, column, Name());
    for (const auto& child : children_) {
        // Only checks that the column exists, so that a wrong name fails here with a clear message
        // and not inside a query.
        for (const auto& column : child->embedding_.ParentColumns) ColumnIn(*info, column, Name());
    }
    for (const auto& [column, mark] : info->PrimaryKey.Entries()) primaryKey_.push_back(column);
    ResolveKeys(*info, root);
    ResolveColumns(*info);
    BuildQueries(root);
    for (auto& child : children_) child->Resolve(dictionary, root);
    DecideCache(dictionary, *info);
}

// Under a root keyed by id, an array with primary key line_id gets the keys id and line_id with
// parentKeys_ 1, and a node below it starts with both and has parentKeys_ 2. A node that is no
// array adds no key, so its children are found by the same position as itself.
void TEmbedNode::ResolveKeys(const TTableInfo& info, const TEmbedRoot& root) {
    // The order of the stream: the parent's, then for an array its own.
    direct_ = ReadsDirectly(info, root);
    if (parent_ != nullptr) {
        keys_ = parent_->keys_;
    } else if (direct_) {
        for (const auto& column : embedding_.Columns) {
            keys_.emplace_back(Alias() + "." + Quote(column), info.ColumnTypes.Value(column));
        }
    } else {
        for (std::size_t i = 0; i < root.KeyColumns.size(); ++i) {
            keys_.emplace_back("[e0]." + Quote(root.KeyColumns[i]), root.KeyTypes[i]);
        }
    }
    // Marks where the parent's keys end. CompareParent looks no further, so the array's own keys
    // order its elements without affecting the match.
    parentKeys_ = keys_.size();
    if (!embedding_.IsArray()) return;
    if (primaryKey_.empty() && !children_.empty()) {
        throw EStilbrook(Name() + " has no primary key: the tables embedded in its documents need one to find "
                         "their parent by.");
    }
    // The primary key follows the chosen order, so that rows equal in OrderBy still have a fixed
    // order and the streams below can repeat it.
    std::vector<std::string> own = embedding_.OrderBy;
    for (const auto& column : primaryKey_) {
        if (!Contains(own, column)) own.push_back(column);
    }
    for (const auto& column : own) {
        std::string name = ColumnIn(info, column, Name());
        keys_.emplace_back(Alias() + "." + Quote(name), info.ColumnTypes.Value(name));
    }
}

// Any filter, skip or take rules this out, because the rows of root documents left out of the load
// would then look like rows without a parent.
bool TEmbedNode::ReadsDirectly(const TTableInfo& info, const TEmbedRoot& root) const {
    // An array right under a root read whole, by the root's integer key: its
    // own references order it as the root's keys do, so it is read without
    // a join, every row once, and the rows no parent takes come with it.
    if (parent_ != nullptr || embedding_.Kind != TEmbedding::TKind::Array || !root.Filter.empty() || root.Skip > 0 ||
        root.Take > 0 || embedding_.ParentColumns.size() != root.KeyColumns.size()) {
        return false;
    }
    auto integer = [](const std::string& type) {
        std::string base = LowerCase(Trim(type));
        return base == "int" || base == "bigint" || base == "smallint" || base == "tinyint";
    };
    for (std::size_t i = 0; i < root.KeyColumns.size(); ++i) {
        // The columns must pair with the root's keys in the same sequence, since this node's keys
        // are compared with the root's position index by index.
        if (!SameText(embedding_.ParentColumns[i], root.KeyColumns[i]) || !integer(root.KeyTypes[i]) ||
            !integer(info.ColumnTypes.Value(embedding_.Columns[i]))) {
            return false;
        }
    }
    return true;
}

void TEmbedNode::DrainOrphans() {
    while (HasRow()) Unmatched();
}

void TEmbedNode::ResolveColumns(const TTableInfo& info) {
    // The document's columns: the chosen ones, else all but those that
    // only serve a join: an array's reference to its parent, and the
    // references the documents embedded below take the place of (their
    // own key stays in them). The stream reads every column, for the
    // orphans file and the references.
    columns_ = info.Columns;
    std::vector<std::string> joins;
    if (embedding_.Kind == TEmbedding::TKind::Array) joins = embedding_.Columns;
    for (const auto& child : children_) {
        const TEmbedding& below = child->Embedding();
        if (below.IsArray()) continue;
        joins.insert(joins.end(), below.ParentColumns.begin(), below.ParentColumns.end());
    }
    // An explicit choice wins over the leaving out of join columns: a join column named in
    // SelectedColumns stays in the document.
    std::vector<std::string> chosen = embedding_.SelectedColumns;
    if (chosen.empty()) {
        for (const auto& column : info.Columns) {
            if (embedding_.KeepJoinColumns || !Contains(joins, column)) chosen.push_back(column);
        }
    }
    fields_.clear();
    fieldColumns_.clear();
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        std::string column = ColumnIn(info, chosen[i], Name());
        // DestFields is matched to the chosen columns by position, and a column past its end keeps
        // its own name.
        fields_.push_back(i < embedding_.DestFields.size() ? embedding_.DestFields[i] : column);
        // Kept as a position within columns_; a reader's column is this plus the number of key
        // columns selected before it. ColumnIn has returned the table's spelling, so the exact
        // search finds it.
        fieldColumns_.push_back(
            static_cast<std::size_t>(std::find(columns_.begin(), columns_.end(), column) - columns_.begin()));
    }
}

void TEmbedNode::BuildQueries(const TEmbedRoot& root) {
    std::string window;
    // Repeats the root's window inside the derived table, where SQL Server takes an "order by"
    // only along with something like "offset". Skip 10 and Take 5 give "offset 10 rows fetch next
    // 5 rows only", while Take 0 sets no end.
    if (root.Skip > 0 || root.Take > 0) {
        std::vector<std::string> order;
        for (std::size_t i = 0; i < root.KeyColumns.size(); ++i) {
            order.push_back(TEmbedKey(Quote(root.KeyColumns[i]), root.KeyTypes[i]).Sql());
        }
        window = " order by " + Join(order, ", ") + " offset " + std::to_string(root.Skip) + " rows" +
                 (root.Take > 0 ? " fetch next " + std::to_string(root.Take) + " rows only" : "");
    }
    rootTable_ = root.RowsSql;
    rootFrom_ = "(select * from " + root.RowsSql + (root.Filter.empty() ? "" : " where " + root.Filter) + window +
                ") as [e0]";
    std::vector<std::string> select;
    std::vector<std::string> order;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        // The keys are selected ahead of the table's columns, under names of their own since a key
        // may also be a column. The code that reads the stream relies on this: key i is column i,
        // and the table's columns start at keys_.size().
        select.push_back(keys_[i].Sql() + " as [__k" + std::to_string(i) + "]");
        order.push_back(keys_[i].Sql());
    }
    for (const auto& column : columns_) select.push_back(Alias() + "." + Quote(column));
    std::string from = direct_ ? Qualified() + " as " + Alias() : rootFrom_ + ChainJoins();
    streamSql_ = "select " + Join(select, ", ") + " from " + from + " order by " + Join(order, ", ");
    // A direct stream holds the rows without a parent itself, and they are counted as the merge
    // passes them, so no second query is needed.
    orphanSql_ = direct_ ? std::string() : BuildOrphanSql();
}

std::string TEmbedNode::BuildOrphanSql() const {
    // Rows of the table (or of the link table) that no parent takes, of
    // the root's rows however this load filters them.
    std::string parentChain = parent_ != nullptr ? parent_->ChainJoins() : "";
    std::string parentAlias = parent_ != nullptr ? parent_->Alias() : "[e0]";
    // Looks in rootTable_ without filter or window, so a row whose root is merely left out of this
    // load is no orphan. A NULL reference equals nothing, so its row is one.
    auto hasParent = [&](const std::vector<std::string>& columns) {
        std::vector<std::string> terms;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            terms.push_back(parentAlias + "." + Quote(embedding_.ParentColumns[i]) + " = [x]." + Quote(columns[i]));
        }
        return "exists (select 1 from " + rootTable_ + " as [e0]" + parentChain + " where " + Join(terms, " and ") +
               ")";
    };
    if (embedding_.Kind == TEmbedding::TKind::Array) {
        return "select [x].* from " + Qualified() + " as [x] where not " + hasParent(embedding_.Columns);
    }
    if (embedding_.Kind != TEmbedding::TKind::ManyToMany) return {};
    std::vector<std::string> terms;
    for (std::size_t i = 0; i < embedding_.Columns.size(); ++i) {
        terms.push_back("[t]." + Quote(embedding_.Columns[i]) + " = [x]." + Quote(embedding_.LinkColumns[i]));
    }
    // A link row is an orphan when either end is absent: the parent it names or the embedded row
    // it names.
    return "select [x].* from " + OrphanTable() + " as [x] where not " + hasParent(embedding_.LinkParentColumns) +
           " or not exists (select 1 from " + Qualified() + " as [t] where " + Join(terms, " and ") + ")";
}

void TEmbedNode::DecideCache(TDBDictionary& dictionary, const TTableInfo& info) {
    // A small table of documents found by an integer reference is read once,
    // rather than joined to every row that references it.
    cached_ = false;
    int limit = TConfigSettings::Current().EmbedCacheRows;
    // Nodes with children are kept out because their rows must give positions to the streams
    // below. It also means that the parent of a cached node always has a reader to take references
    // from.
    if (embedding_.IsArray() || !children_.empty() || limit <= 0) return;
    for (const auto& column : embedding_.Columns) {
        std::string type = LowerCase(info.ColumnTypes.Value(column));
        // Rows are looked up by the text of their key, and an integer has one written form, so
        // equal values give equal text.
        if (type != "int" && type != "bigint" && type != "smallint" && type != "tinyint") return;
    }
    std::optional<std::string> rows = dictionary.ReadFirstValue("select count_big(*) from " + Qualified()).Value;
    long long count = 0;
    cached_ = rows && TryParseInt64(*rows, count) && count <= limit;
    referenceColumns_.clear();
    // A node right under the root stays marked as cached for now; ReferToRoot settles it once the
    // root's columns can be seen.
    if (!cached_ || parent_ == nullptr) return;
    for (const auto& column : embedding_.ParentColumns) {
        auto at = std::find_if(parent_->columns_.begin(), parent_->columns_.end(),
                               [&](const std::string& name) { return SameText(name, column); });
        if (at == parent_->columns_.end()) {
            cached_ = false;
            return;
        }
        // Counted in the parent's stream, where the keys come first: with 2 keys, the parent's
        // column 3 is at 5.
        referenceColumns_.push_back(static_cast<int>(parent_->keys_.size() + (at - parent_->columns_.begin())));
    }
}

// Has to run before Open, which chooses between cache and stream by cached_.
void TEmbedNode::ReferToRoot(TDataReader& root) {
    if (!cached_ || parent_ != nullptr) return;
    referenceColumns_.clear();
    for (const auto& column : embedding_.ParentColumns) {
        int found = -1;
        for (int i = 0; i < root.GetColumnCount() && found < 0; ++i) {
            if (SameText(root.GetColumnName(i), column)) found = i;
        }
        if (found < 0) {
            // The root's rows do not hold the reference: the stream finds it.
            cached_ = false;
            return;
        }
        referenceColumns_.push_back(found);
    }
}

// Builds the key in the form ReadCache stores it in. The separator keeps the references 1, 23 and
// 12, 3 apart. If any part is NULL, no reference is left and EmbedCached adds nothing.
void TEmbedNode::NoteReference(TDataReader& parent) {
    reference_.reset();
    std::string key;
    for (std::size_t i = 0; i < referenceColumns_.size(); ++i) {
        if (parent.IsNull(referenceColumns_[i])) return;
        if (i > 0) key += '\x1F';
        key += parent.GetValue(referenceColumns_[i]);
    }
    reference_ = std::move(key);
}

// Must be called while the reader is still on the row being placed, so before NextRow.
void TEmbedNode::NoteReferences() {
    for (auto& child : children_) {
        if (child->Cached()) child->NoteReference(*reader_);
    }
}

// Selects the key columns first and then the table's, so the offset here is the number of key
// columns and not keys_.size() as in a stream.
void TEmbedNode::ReadCache(TDBConvertObjectFactory& readers) {
    std::vector<std::string> select;
    for (const auto& column : embedding_.Columns) select.push_back(Alias() + "." + Quote(column));
    for (const auto& column : columns_) select.push_back(Alias() + "." + Quote(column));
    std::unique_ptr<TDBReader> reader = readers.CreateDataReader();
    reader->SetSourceKind("Query");
    reader->SetSqlText("select " + Join(select, ", ") + " from " + Qualified() + " as " + Alias());
    reader->Open();
    SetUpWriter(*reader, embedding_.Columns.size());
    for (; reader->HasNext(); reader->Next()) {
        std::string key;
        bool null = false;
        for (std::size_t i = 0; i < embedding_.Columns.size(); ++i) {
            null = null || reader->IsNull(static_cast<int>(i));
            if (i > 0) key += '\x1F';
            key += reader->GetValue(static_cast<int>(i));
        }
        // A NULL key can match no reference, so its row is not kept.
        if (null) continue;
        // A row that cannot be typed fails only the documents that
        // reference it, as it would from its stream.
        try {
            // The finished document is kept as bytes, so a row is converted once however many
            // documents refer to it.
            cache_[key] = std::string(RowDocument(*reader, embedding_.Columns.size()).Bytes());
        } catch (const std::exception& error) {
            // Only the message is kept; EmbedCached raises it again for each document that refers
            // to this row.
            untyped_[key] = error.what();
        }
    }
    reader->Close();
    cachedRows_ = static_cast<std::int64_t>(cache_.size() + untyped_.size());
    TRunLog::Info("The " + std::to_string(cachedRows_) + " rows of " + Name() + " are read once, for the "
                  "documents that reference them (EmbedCacheRows)");
}

void TEmbedNode::Open(TDBConvertObjectFactory& readers, const std::string& collection) {
    collection_ = collection + "." + embedding_.Path();
    if (cached_) {
        ReadCache(readers);
        return;
    }
    reader_ = readers.CreateDataReader();
    reader_->SetSourceKind("Query");
    reader_->SetSqlText(streamSql_);
    reader_->Open();
    hasRow_ = reader_->HasNext();
    // The writer needs the open reader, which tells it the kinds of the columns.
    SetUpWriter(*reader_, keys_.size());
    for (auto& child : children_) child->Open(readers, collection);
}

// Field names, kinds and values all follow fieldColumns_, index for index. When TypeBySource is
// off, the list of kinds stays empty.
void TEmbedNode::SetUpWriter(TDataReader& reader, std::size_t offset) {
    writer_ = std::make_unique<TMongoWriter>();
    writer_->SetCollection(collection_);
    writer_->SetFieldNames(fields_);
    std::vector<TColumnKind> kinds;
    if (TConfigSettings::Current().TypeBySource) {
        for (std::size_t at : fieldColumns_) kinds.push_back(reader.GetColumnKind(static_cast<int>(offset + at)));
    }
    writer_->SetColumnKinds(kinds);
    values_.assign(fields_.size(), std::nullopt);
}

void TEmbedNode::Close() {
    for (auto& child : children_) child->Close();
    cache_.clear();
    untyped_.clear();
    // A cached node never had a reader in reader_, hence the test.
    if (reader_) reader_->Close();
    reader_.reset();
    hasRow_ = false;
}

void TEmbedNode::NextRow() {
    reader_->Next();
    hasRow_ = reader_->HasNext();
}

// Below 0 the stream's row belongs before this parent, and no later parent can take it. At 0 it
// belongs to the parent, and above 0 it waits for a later one.
int TEmbedNode::CompareParent(const TEmbedPosition& parent) const {
    for (std::size_t i = 0; i < parentKeys_ && i < parent.size(); ++i) {
        int column = static_cast<int>(i);
        std::optional<std::string_view> value;
        if (!reader_->IsNull(column)) value = reader_->GetValue(column);
        std::optional<std::string_view> other;
        if (parent[i]) other = *parent[i];
        int order = keys_[i].Compare(value, other);
        if (order != 0) return order;
    }
    return 0;
}

// Copies the key values as strings, so that the position still holds after the reader has moved
// on.
TEmbedPosition TEmbedNode::Position() const {
    TEmbedPosition position;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        int column = static_cast<int>(i);
        if (reader_->IsNull(column)) {
            position.emplace_back(std::nullopt);
        } else {
            position.emplace_back(std::string(reader_->GetValue(column)));
        }
    }
    return position;
}

TBsonDocument TEmbedNode::RowDocument(TDataReader& reader, std::size_t offset) {
    for (std::size_t i = 0; i < fieldColumns_.size(); ++i) {
        auto at = static_cast<int>(offset + fieldColumns_[i]);
        // A NULL is passed on as an empty optional, which keeps it apart from an empty text.
        values_[i] = reader.IsNull(at) ? std::nullopt : std::optional(reader.FilteredValue(at));
    }
    std::string bytes;
    writer_->AppendStoredDocument(values_, bytes);
    return TBsonDocument::FromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void TEmbedNode::Unmatched() {
    // Wherever Read goes up in these methods, one of Placed, Orphans, Repeated, BeyondLimit or
    // InRejected goes up with it, so that they add up to Read. A new way to move past a row has to
    // keep this.
    ++Counts.Read;
    ++Counts.Orphans;
    // Only an array writes its rows here. The file's columns are those of columns_, so the keys
    // before them are stepped over.
    if (orphanFile_ != nullptr && embedding_.Kind == TEmbedding::TKind::Array) {
        orphanFile_->BeginRecord();
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            orphanFile_->SetValue(static_cast<int>(i), reader_->GetValue(static_cast<int>(keys_.size() + i)));
        }
        orphanFile_->Write();
    }
    NextRow();
}

// First passes the rows that come before the parent, then takes those equal to it and leaves the
// stream at the first row after it. `room` and `overflow` are shared with the nodes below.
void TEmbedNode::EmbedInto(const TEmbedPosition& parent, TBsonDocument& into, std::int64_t& room,
                           std::int64_t& overflow) {
    if (cached_) {
        EmbedCached(into, room, overflow);
        return;
    }
    while (HasRow() && CompareParent(parent) < 0) Unmatched();
    // A row is counted once it is typed: one that cannot be stays in the
    // stream, and goes with the rest of its document (`SkipRoot`).
    if (embedding_.IsArray()) {
        TBsonDocument array;
        int placed = 0;
        while (HasRow() && CompareParent(parent) == 0) {
            // Only the tables below find their rows by it.
            TEmbedPosition own = children_.empty() ? TEmbedPosition() : Position();
            // With a Limit of 3 and five matching rows, three are placed and two are read past.
            // The children skip the rows under those two, or they would be taken for orphans
            // later.
            if (embedding_.Limit > 0 && placed >= embedding_.Limit) {
                ++Counts.Read;
                ++Counts.BeyondLimit;
                NextRow();
                for (auto& child : children_) child->Skip(own, false);
                continue;
            }
            // Comes before the counting and NextRow, because it can raise and the row must then
            // still be in the stream.
            TBsonDocument element = RowDocument(*reader_, keys_.size());
            ++Counts.Read;
            ++Counts.Placed;
            NoteReferences();
            NextRow();
            for (auto& child : children_) child->EmbedInto(own, element, room, overflow);
            // The overhead is an upper bound: one byte of type, an index of up to ten digits and
            // one closing byte. An element of 200 bytes is thus taken as 212.
            auto size = static_cast<std::int64_t>(element.Bytes().size()) + kElementOverhead;
            // Past the room the document is rejected: its size is still
            // summed, for the reason it is rejected with.
            if (size <= room) array.AppendDocument(std::to_string(placed), element);
            // `room` may go below zero, and from then on every further element counts as overflow
            // too.
            if (size > room) ++overflow;
            room -= size;
            ++placed;
        }
        // Added even when no row matched, so the field is then an empty array.
        into.AppendArray(embedding_.Field, array);
        return;
    }
    // Without a matching row the document gets no field at all.
    if (!HasRow() || CompareParent(parent) != 0) return;
    TEmbedPosition own = children_.empty() ? TEmbedPosition() : Position();
    TBsonDocument document = RowDocument(*reader_, keys_.size());
    ++Counts.Read;
    ++Counts.Placed;
    NoteReferences();
    NextRow();
    for (auto& child : children_) child->EmbedInto(own, document, room, overflow);
    // Only the first matching row is embedded. The others are read past, so that the stream stands
    // at the next parent.
    while (HasRow() && CompareParent(parent) == 0) {
        ++Counts.Read;
        ++Counts.Repeated;
        NextRow();
    }
    Place(document, into, room, overflow);
}

void TEmbedNode::EmbedCached(TBsonDocument& into, std::int64_t& room, std::int64_t& overflow) {
    if (!reference_) return;
    // The reference is used up here, so that it cannot be applied to a later document whose own
    // reference is NULL.
    std::string reference = std::move(*reference_);
    reference_.reset();
    auto untyped = untyped_.find(reference);
    if (untyped != untyped_.end()) {
        // Counted with the document it fails.
        ++Counts.Read;
        ++Counts.Placed;
        throw EStilbrook(untyped->second);
    }
    auto found = cache_.find(reference);
    // A reference to a row that is not there leaves the field out, as a stream without a match
    // does.
    if (found == cache_.end()) return;
    ++Counts.Read;
    ++Counts.Placed;
    TBsonDocument document =
        TBsonDocument::FromBytes(reinterpret_cast<const std::uint8_t*>(found->second.data()), found->second.size());
    Place(document, into, room, overflow);
}

void TEmbedNode::Place(TBsonDocument& document, TBsonDocument& into, std::int64_t& room, std::int64_t& overflow) {
    auto size = static_cast<std::int64_t>(document.Bytes().size()) + static_cast<std::int64_t>(embedding_.Field.size());
    // Tested before the size is taken off, so a document that fills the room exactly still fits.
    bool fits = size <= room;
    room -= size;
    if (!fits) {
        ++overflow;
        return;
    }
    if (embedding_.Kind == TEmbedding::TKind::Document) {
        into.AppendDocument(embedding_.Field, document);
    } else {
        into.AppendFieldsOf(document, embedding_.Field);
    }
}

// Moves this stream past what is left of a rejected root document. Only the root's keys are
// compared, which every stream starts with, so it works at any depth and from a stream stopped
// halfway through the document.
void TEmbedNode::SkipRoot(const TEmbedPosition& root) {
    while (HasRow()) {
        int order = 0;
        for (std::size_t i = 0; i < root.size() && order == 0; ++i) {
            int column = static_cast<int>(i);
            std::optional<std::string_view> value;
            if (!reader_->IsNull(column)) value = reader_->GetValue(column);
            std::optional<std::string_view> other;
            if (root[i]) other = *root[i];
            order = keys_[i].Compare(value, other);
        }
        if (order > 0) return;
        if (order < 0) {
            // Rows before the rejected root belong to no document and are still counted as
            // orphans, not as rejected.
            Unmatched();
            continue;
        }
        ++Counts.Read;
        ++Counts.InRejected;
        NextRow();
    }
}

// Moves past the rows of one parent that is not placed, and past the rows below them. `rejected`
// says which count they go to.
void TEmbedNode::Skip(const TEmbedPosition& parent, bool rejected) {
    while (HasRow() && CompareParent(parent) < 0) Unmatched();
    while (HasRow() && CompareParent(parent) == 0) {
        ++Counts.Read;
        ++(rejected ? Counts.InRejected : Counts.BeyondLimit);
        // Taken before NextRow, since the children need the position of the row being left.
        TEmbedPosition own = children_.empty() ? TEmbedPosition() : Position();
        NextRow();
        for (auto& child : children_) child->Skip(own, rejected);
    }
}

}  // namespace stilbrook
