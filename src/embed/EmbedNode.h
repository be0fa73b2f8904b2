#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "embed/EmbedKey.h"
#include "embed/Embedding.h"

namespace stilbrook {

class TBsonDocument;
class TDBConvertObjectFactory;
class TDBDictionary;
class TDBReader;
class TDataReader;
class TMongoWriter;
class TTableInfo;
class TTxtWriter;

/// A row's place in the order its stream comes in: the values of the keys
/// of its instance and of every instance above it.
using TEmbedPosition = std::vector<std::optional<std::string>>;

/// What the root table gives the embedded tables' queries.
struct TEmbedRoot {
    /// The rows as one item of a FROM clause, with the filter and the
    /// window of rows the item reads (empty: all of them).
    std::string RowsSql;
    std::string Filter;
    std::int64_t Skip = 0;
    std::int64_t Take = 0;
    /// The root's key, the order its rows are read in.
    std::vector<std::string> KeyColumns;
    std::vector<std::string> KeyTypes;
    std::string Database;
    /// Whether this load looks for the rows no parent takes: not every
    /// range of a table loaded in ranges does.
    bool FindOrphans = true;
};

/// One embedded table of a collection, read as one stream in the order of
/// the documents it goes into: its query joins it to the chain of tables
/// above it up to the root (so it reads only the rows that find their way
/// into a document) and orders it by their keys, so that merging the
/// streams puts each row into its parent's document with no query per
/// parent. Its rows are typed as the collection's own writer types
/// columns, each into a document of its own.
class TEmbedNode {
public:
    /// `alias` numbers it among the collection's embeddings (from 1).
    TEmbedNode(TEmbedding embedding, TEmbedNode* parent, int alias);
    ~TEmbedNode();
    TEmbedNode(const TEmbedNode&) = delete;
    TEmbedNode& operator=(const TEmbedNode&) = delete;

    /// Finds the table's columns, key and types, and builds the queries.
    /// Raises for what cannot be embedded: a missing table or column, an
    /// array with tables below it but no primary key, a key of a kind no
    /// order can be kept of.
    void Resolve(TDBDictionary& dictionary, const TEmbedRoot& root);
    /// Opens the stream (on a session of its own) and makes the writer that
    /// types its rows, and those of the embeddings below it.
    void Open(TDBConvertObjectFactory& readers, const std::string& collection);
    void Close();

    /// Puts the rows of the parent at `parent` into `into`: an array, an
    /// embedded document, or its fields. `room` is what the document may
    /// still grow by; the rows that would pass it are consumed and counted
    /// in `overflow`.
    void EmbedInto(const TEmbedPosition& parent, TBsonDocument& into, std::int64_t& room, std::int64_t& overflow);
    /// Consumes the rows of the parent at `parent` and of everything below
    /// them, placing none: their document was rejected (`rejected`), or
    /// their parent was left out by its array's limit.
    void Skip(const TEmbedPosition& parent, bool rejected);
    /// Consumes every row left of the document of the root at `root`, in
    /// this table alone: what a document that failed half-way left.
    void SkipRoot(const TEmbedPosition& root);
    /// Rows of parents that did not come (added after the parents were
    /// read, or a parent refused) go to `orphans`, one line each.
    void SetOrphanFile(TTxtWriter* orphans) { orphanFile_ = orphans; }

    /// An embedded document of a small table, read once into memory (see
    /// `Resolve`) and found by the reference in its parent's row.
    bool Cached() const { return cached_; }
    /// Read without a join (see `ReadsDirectly`): its orphans come in its
    /// stream, the last of them after every parent.
    bool Direct() const { return direct_; }
    /// Takes what is left of the stream, once every parent came, as orphans.
    void DrainOrphans();
    std::int64_t CachedRows() const { return cachedRows_; }
    /// For a cached table under the root: where the root's rows hold the
    /// reference (`ParentColumns`); none leaves it to its stream.
    void ReferToRoot(TDataReader& root);
    /// Takes the reference of the parent's current row, before the parent
    /// moves on.
    void NoteReference(TDataReader& parent);

    const TEmbedding& Embedding() const { return embedding_; }
    TEmbedNode* Parent() const { return parent_; }
    std::vector<std::unique_ptr<TEmbedNode>>& Children() { return children_; }
    /// The query of the rows it embeds, and of the rows of its table that
    /// no parent takes (empty for an embedded document: a parent without
    /// the row it references has no field for it).
    const std::string& StreamSql() const { return streamSql_; }
    /// The SQL condition, on the root table `root` of the outer query, that
    /// a row of this table below the root's row has a rowversion above
    /// `lower` (none: any) and below `upper`. Raises when it names no
    /// IncrementalColumn (a many-to-many, none of its link table).
    std::string ChangeCondition(const std::string& root, const std::string& lower, const std::string& upper) const;
    const std::string& OrphanSql() const { return orphanSql_; }
    /// The table the orphans are rows of: this one, or the link table of a
    /// many-to-many.
    std::string OrphanTable() const;
    /// The columns of the document rows, as the stream gives them.
    const std::vector<std::string>& Columns() const { return columns_; }
    const std::vector<std::string>& FieldNames() const { return fields_; }
    std::string Qualified() const;
    /// "dbo.order_items", as the log names it; and the same of the orphans'
    /// table.
    std::string Name() const;
    std::string OrphanName() const;

    /// Rows the stream gave, and what became of them.
    struct TCounts {
        std::int64_t Read = 0;
        /// In documents still to be stored, and stored.
        std::int64_t Placed = 0;
        std::int64_t Embedded = 0;
        std::int64_t InRejected = 0;
        std::int64_t BeyondLimit = 0;
        /// Further rows for a parent that references one.
        std::int64_t Repeated = 0;
        std::int64_t Orphans = 0;
    };
    TCounts Counts;

private:
    bool HasRow() const { return hasRow_; }
    void NextRow();
    /// How the current row's parent compares with `parent`.
    int CompareParent(const TEmbedPosition& parent) const;
    /// The current row's own position, for the rows below it.
    TEmbedPosition Position() const;
    /// The current row of `reader` typed, its columns from `offset` on.
    TBsonDocument RowDocument(TDataReader& reader, std::size_t offset);
    /// Notes, for each cached table below, the reference of this row.
    void NoteReferences();
    void ReadCache(TDBConvertObjectFactory& readers);
    void SetUpWriter(TDataReader& reader, std::size_t offset);
    void DecideCache(TDBDictionary& dictionary, const TTableInfo& info);
    void ResolveKeys(const TTableInfo& info, const TEmbedRoot& root);
    bool ReadsDirectly(const TTableInfo& info, const TEmbedRoot& root) const;
    void ResolveColumns(const TTableInfo& info);
    void BuildQueries(const TEmbedRoot& root);
    std::string BuildOrphanSql() const;
    void EmbedCached(TBsonDocument& into, std::int64_t& room, std::int64_t& overflow);
    void Place(TBsonDocument& document, TBsonDocument& into, std::int64_t& room, std::int64_t& overflow);
    /// Writes the current row, of a parent that did not come, as an orphan.
    void Unmatched();
    void SkipRow();
    std::string Quote(const std::string& name) const;
    std::string Alias() const { return "[e" + std::to_string(alias_) + "]"; }
    /// The joins from the root down to this table.
    std::string Joins() const;
    std::string OwnJoin() const;
    /// "a.[c1] = b.[d1] and ...": `columns` of `alias` paired with
    /// `otherColumns` of `other`.
    std::string On(const std::string& alias, const std::vector<std::string>& columns, const std::string& other,
                   const std::vector<std::string>& otherColumns) const;
    std::string ChainJoins() const;

    TEmbedding embedding_;
    TEmbedNode* parent_;
    int alias_;
    std::vector<std::unique_ptr<TEmbedNode>> children_;
    /// The keys of its stream's order: its parent's (`parentKeys_` of them),
    /// then its own.
    std::vector<TEmbedKey> keys_;
    std::size_t parentKeys_ = 0;
    std::vector<std::string> primaryKey_;
    std::vector<std::string> columns_;
    std::vector<std::string> fields_;
    /// Where each field's column is among `columns_`.
    std::vector<std::size_t> fieldColumns_;
    std::string rootFrom_;
    std::string rootTable_;
    std::string streamSql_;
    std::string orphanSql_;
    std::unique_ptr<TDBReader> reader_;
    std::unique_ptr<TMongoWriter> writer_;
    std::string collection_;
    bool hasRow_ = false;
    TTxtWriter* orphanFile_ = nullptr;
    std::vector<std::optional<std::string_view>> values_;
    bool cached_ = false;
    bool direct_ = false;
    std::int64_t cachedRows_ = 0;
    /// The typed document of each key ("\x1F"-joined texts of `Columns`).
    std::unordered_map<std::string, std::string> cache_;
    /// Why the rows that could not be typed could not, by key.
    std::unordered_map<std::string, std::string> untyped_;
    /// Where the parent's row holds the reference; the reference noted.
    std::vector<int> referenceColumns_;
    std::optional<std::string> reference_;
};

}  // namespace stilbrook
