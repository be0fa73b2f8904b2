#include "embed/EmbedNode.h"

#include <algorithm>

#include "base/ConfigSettings.h"
#include "engine/TxtWriter.h"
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

std::string TEmbedNode::Quote(const std::string& name) const { return "[" + ReplaceAll(name, "]", "]]") + "]"; }

std::string TEmbedNode::Qualified() const {
    return Quote(embedding_.Schema.empty() ? "dbo" : embedding_.Schema) + "." + Quote(embedding_.Table);
}

std::string TEmbedNode::Name() const {
    return (embedding_.Schema.empty() ? "dbo" : embedding_.Schema) + "." + embedding_.Table;
}

std::string TEmbedNode::OrphanName() const {
    if (embedding_.Kind != TEmbedding::TKind::ManyToMany) return Name();
    return (embedding_.LinkSchema.empty() ? "dbo" : embedding_.LinkSchema) + "." + embedding_.LinkTable;
}

std::string TEmbedNode::OrphanTable() const {
    if (embedding_.Kind != TEmbedding::TKind::ManyToMany) return Qualified();
    return Quote(embedding_.LinkSchema.empty() ? "dbo" : embedding_.LinkSchema) + "." + Quote(embedding_.LinkTable);
}

std::string TEmbedNode::OwnJoin() const {
    std::string parent = parent_ != nullptr ? parent_->Alias() : "[e0]";
    auto on = [&](const std::string& alias, const std::vector<std::string>& columns, const std::string& other,
                  const std::vector<std::string>& otherColumns) {
        std::vector<std::string> terms;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            terms.push_back(alias + "." + Quote(columns[i]) + " = " + other + "." + Quote(otherColumns[i]));
        }
        return Join(terms, " and ");
    };
    if (embedding_.Kind != TEmbedding::TKind::ManyToMany) {
        return " join " + Qualified() + " as " + Alias() + " on " +
               on(Alias(), embedding_.Columns, parent, embedding_.ParentColumns);
    }
    std::string link = "[l" + std::to_string(alias_) + "]";
    return " join " + OrphanTable() + " as " + link + " on " +
           on(link, embedding_.LinkParentColumns, parent, embedding_.ParentColumns) + " join " + Qualified() +
           " as " + Alias() + " on " + on(Alias(), embedding_.Columns, link, embedding_.LinkColumns);
}

std::string TEmbedNode::ChainJoins() const { return (parent_ != nullptr ? parent_->ChainJoins() : "") + OwnJoin(); }

void TEmbedNode::Resolve(TDBDictionary& dictionary, const TEmbedRoot& root) {
    std::string schema = embedding_.Schema.empty() ? "dbo" : embedding_.Schema;
    std::unique_ptr<TTableInfo> info = dictionary.GetTableInfo(schema, embedding_.Table);
    std::string name = schema + "." + embedding_.Table;
    if (info->Columns.empty()) throw EStilbrook("The embedded table " + name + " is not there, or has no columns.");
    for (auto& column : embedding_.Columns) column = ColumnIn(*info, column, name);
    for (const auto& [column, mark] : info->PrimaryKey.Entries()) primaryKey_.push_back(column);
    auto typeOf = [&](const std::string& column) { return info->ColumnTypes.Value(ColumnIn(*info, column, name)); };

    // The order of the stream: the parent's, then for an array its own.
    if (parent_ != nullptr) {
        keys_ = parent_->keys_;
    } else {
        for (std::size_t i = 0; i < root.KeyColumns.size(); ++i) {
            keys_.emplace_back("[e0]." + Quote(root.KeyColumns[i]), root.KeyTypes[i]);
        }
    }
    parentKeys_ = keys_.size();
    if (embedding_.IsArray()) {
        if (primaryKey_.empty() && !children_.empty()) {
            throw EStilbrook(name + " has no primary key: the tables embedded in its documents need one to find "
                             "their parent by.");
        }
        std::vector<std::string> own = embedding_.OrderBy;
        for (const auto& column : primaryKey_) {
            if (!Contains(own, column)) own.push_back(column);
        }
        for (const auto& column : own) keys_.emplace_back(Alias() + "." + Quote(ColumnIn(*info, column, name)), typeOf(column));
    }

    // The document's columns: the chosen ones, else all but those that
    // only serve a join: an array's reference to its parent, and the
    // references the documents embedded below take the place of (their
    // own key stays in them).
    columns_ = info->Columns;
    std::vector<std::string> joins;
    if (embedding_.Kind == TEmbedding::TKind::Array) joins = embedding_.Columns;
    for (const auto& child : children_) {
        const TEmbedding& below = child->Embedding();
        if (below.IsArray()) continue;
        joins.insert(joins.end(), below.ParentColumns.begin(), below.ParentColumns.end());
    }
    std::vector<std::string> chosen = embedding_.SelectedColumns;
    if (chosen.empty()) {
        for (const auto& column : info->Columns) {
            if (embedding_.KeepJoinColumns || !Contains(joins, column)) chosen.push_back(column);
        }
    }
    fields_.clear();
    types_.clear();
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        std::string column = ColumnIn(*info, chosen[i], name);
        fields_.push_back(i < embedding_.DestFields.size() ? embedding_.DestFields[i] : column);
        types_.push_back(column);
    }

    std::string window;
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
        select.push_back(keys_[i].Sql() + " as [__k" + std::to_string(i) + "]");
        order.push_back(keys_[i].Sql());
    }
    for (const auto& column : columns_) select.push_back(Alias() + "." + Quote(column));
    streamSql_ = "select " + Join(select, ", ") + " from " + rootFrom_ + ChainJoins() + " order by " +
                 Join(order, ", ");

    // Rows of the table (or of the link table) that no parent takes.
    std::string parentChain = parent_ != nullptr ? parent_->ChainJoins() : "";
    std::string parentAlias = parent_ != nullptr ? parent_->Alias() : "[e0]";
    auto hasParent = [&](const std::vector<std::string>& columns) {
        std::vector<std::string> terms;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            terms.push_back(parentAlias + "." + Quote(embedding_.ParentColumns[i]) + " = [x]." + Quote(columns[i]));
        }
        return "exists (select 1 from " + rootTable_ + " as [e0]" + parentChain + " where " + Join(terms, " and ") +
               ")";
    };
    if (embedding_.Kind == TEmbedding::TKind::Array) {
        orphanSql_ = "select [x].* from " + Qualified() + " as [x] where not " + hasParent(embedding_.Columns);
    } else if (embedding_.Kind == TEmbedding::TKind::ManyToMany) {
        std::vector<std::string> terms;
        for (std::size_t i = 0; i < embedding_.Columns.size(); ++i) {
            terms.push_back("[t]." + Quote(embedding_.Columns[i]) + " = [x]." + Quote(embedding_.LinkColumns[i]));
        }
        orphanSql_ = "select [x].* from " + OrphanTable() + " as [x] where not " +
                     hasParent(embedding_.LinkParentColumns) + " or not exists (select 1 from " + Qualified() +
                     " as [t] where " + Join(terms, " and ") + ")";
    }
    for (auto& child : children_) child->Resolve(dictionary, root);
}

void TEmbedNode::Open(TDBConvertObjectFactory& readers, const std::string& collection) {
    reader_ = readers.CreateDataReader();
    reader_->SetSourceKind("Query");
    reader_->SetSqlText(streamSql_);
    reader_->Open();
    hasRow_ = reader_->HasNext();
    writer_ = std::make_unique<TMongoWriter>();
    writer_->SetCollection(collection + "." + embedding_.Path());
    writer_->SetFieldNames(fields_);
    std::vector<TColumnKind> kinds;
    if (TConfigSettings::Current().TypeBySource) {
        for (const auto& column : types_) {
            auto at = std::find(columns_.begin(), columns_.end(), column) - columns_.begin();
            kinds.push_back(reader_->GetColumnKind(static_cast<int>(keys_.size() + at)));
        }
    }
    writer_->SetColumnKinds(kinds);
    values_.assign(fields_.size(), std::nullopt);
    for (auto& child : children_) child->Open(readers, collection);
}

void TEmbedNode::Close() {
    for (auto& child : children_) child->Close();
    if (reader_) reader_->Close();
    reader_.reset();
    hasRow_ = false;
}

void TEmbedNode::NextRow() {
    reader_->Next();
    hasRow_ = reader_->HasNext();
}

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

TBsonDocument TEmbedNode::RowDocument() {
    for (std::size_t i = 0; i < types_.size(); ++i) {
        auto at = static_cast<int>(keys_.size() + (std::find(columns_.begin(), columns_.end(), types_[i]) - columns_.begin()));
        values_[i] = reader_->IsNull(at) ? std::nullopt : std::optional(reader_->FilteredValue(at));
    }
    std::string bytes;
    writer_->AppendStoredDocument(values_, bytes);
    return TBsonDocument::FromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void TEmbedNode::Unmatched() {
    ++Counts.Read;
    ++Counts.Orphans;
    if (orphanFile_ != nullptr && embedding_.Kind == TEmbedding::TKind::Array) {
        orphanFile_->BeginRecord();
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            orphanFile_->SetValue(static_cast<int>(i), reader_->GetValue(static_cast<int>(keys_.size() + i)));
        }
        orphanFile_->Write();
    }
    NextRow();
}

void TEmbedNode::EmbedInto(const TEmbedPosition& parent, TBsonDocument& into, std::int64_t& room,
                           std::int64_t& overflow) {
    while (HasRow() && CompareParent(parent) < 0) Unmatched();
    // A row is counted once it is typed: one that cannot be stays in the
    // stream, and goes with the rest of its document (`SkipRoot`).
    if (embedding_.IsArray()) {
        TBsonDocument array;
        int placed = 0;
        while (HasRow() && CompareParent(parent) == 0) {
            TEmbedPosition own = Position();
            if (embedding_.Limit > 0 && placed >= embedding_.Limit) {
                ++Counts.Read;
                ++Counts.BeyondLimit;
                NextRow();
                for (auto& child : children_) child->Skip(own, false);
                continue;
            }
            TBsonDocument element = RowDocument();
            ++Counts.Read;
            ++Counts.Placed;
            NextRow();
            for (auto& child : children_) child->EmbedInto(own, element, room, overflow);
            auto size = static_cast<std::int64_t>(element.Bytes().size()) + kElementOverhead;
            // Past the room the document is rejected: its size is still
            // summed, for the reason it is rejected with.
            if (size <= room) array.AppendDocument(std::to_string(placed), element);
            if (size > room) ++overflow;
            room -= size;
            ++placed;
        }
        into.AppendArray(embedding_.Field, array);
        return;
    }
    if (!HasRow() || CompareParent(parent) != 0) return;
    TEmbedPosition own = Position();
    TBsonDocument document = RowDocument();
    ++Counts.Read;
    ++Counts.Placed;
    NextRow();
    for (auto& child : children_) child->EmbedInto(own, document, room, overflow);
    while (HasRow() && CompareParent(parent) == 0) {
        ++Counts.Read;
        ++Counts.Repeated;
        NextRow();
    }
    auto size = static_cast<std::int64_t>(document.Bytes().size()) + static_cast<std::int64_t>(embedding_.Field.size());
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
            Unmatched();
            continue;
        }
        ++Counts.Read;
        ++Counts.InRejected;
        NextRow();
    }
}

void TEmbedNode::Skip(const TEmbedPosition& parent, bool rejected) {
    while (HasRow() && CompareParent(parent) < 0) Unmatched();
    while (HasRow() && CompareParent(parent) == 0) {
        ++Counts.Read;
        ++(rejected ? Counts.InRejected : Counts.BeyondLimit);
        TEmbedPosition own = Position();
        NextRow();
        for (auto& child : children_) child->Skip(own, rejected);
    }
}

}  // namespace stilbrook
