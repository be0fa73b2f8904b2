#include "wizard/EmbedCatalogue.h"

#include <algorithm>

#include "platform/TextUtil.h"
#include "sqlserver/TableInfo.h"

namespace stilbrook {
namespace {

std::string KeyOf(const std::string& schema, const std::string& table) { return LowerCase(schema + "." + table); }

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

/// A document is named after its key's one column without "_id"
/// (customer_id: customer), else after the table it embeds.
std::string DocumentField(const TForeignKey& held) {
    if (held.Columns.size() == 1) {
        const std::string& column = held.Columns.front();
        if (column.size() > 3 && SameText(column.substr(column.size() - 3), "_id")) {
            return column.substr(0, column.size() - 3);
        }
    }
    return held.ReferencedTable;
}

}  // namespace

TEmbedCatalogue::TEmbedCatalogue(TDBDictionary& dictionary) : dictionary_(dictionary) {}

TEmbedCatalogue::~TEmbedCatalogue() = default;

const TTableInfo& TEmbedCatalogue::Info(const std::string& schema, const std::string& table) {
    auto& info = infos_[KeyOf(schema, table)];
    if (!info) info = dictionary_.GetTableInfo(schema, table);
    return *info;
}

std::vector<std::string> TEmbedCatalogue::Columns(const std::string& schema, const std::string& table) {
    return Info(schema, table).Columns;
}

std::vector<std::string> TEmbedCatalogue::PrimaryKey(const std::string& schema, const std::string& table) {
    std::vector<std::string> key;
    for (const auto& [name, mark] : Info(schema, table).PrimaryKey.Entries()) key.push_back(name);
    return key;
}

const TDBDictionary::TTableForeignKeys& TEmbedCatalogue::ForeignKeys(const std::string& schema,
                                                                      const std::string& table) {
    const std::string key = KeyOf(schema, table);
    auto found = keys_.find(key);
    if (found == keys_.end()) found = keys_.emplace(key, dictionary_.GetForeignKeys(schema, table)).first;
    return found->second;
}

std::vector<std::string> TEmbedCatalogue::Tables(const std::string& schema) {
    std::vector<std::string> tables;
    for (const auto& table : dictionary_.GetTables(schema)) tables.push_back(schema + "." + table);
    return tables;
}

std::vector<TEmbedding> TEmbedCatalogue::Offered(const std::string& schema, const std::string& table) {
    std::vector<TEmbedding> offered;
    const TDBDictionary::TTableForeignKeys keys = ForeignKeys(schema, table);
    for (const TForeignKey& referencing : keys.Referencing) offered.push_back(ArrayOf(referencing));
    for (const TForeignKey& held : keys.Held) offered.push_back(DocumentOf(held));
    for (const TForeignKey& toParent : keys.Referencing) {
        for (const TForeignKey& toOther : ForeignKeys(toParent.Schema, toParent.Table).Held) {
            if (toOther.Name == toParent.Name) continue;
            offered.push_back(ManyToManyOf(toParent, toOther));
        }
    }
    return offered;
}

TEmbedding TEmbedCatalogue::ArrayOf(const TForeignKey& referencing) {
    TEmbedding embedding;
    embedding.Kind = TEmbedding::TKind::Array;
    embedding.Field = referencing.Table;
    embedding.Schema = referencing.Schema;
    embedding.Table = referencing.Table;
    embedding.Columns = referencing.Columns;
    embedding.ParentColumns = referencing.ReferencedColumns;
    embedding.ForeignKey = referencing.Name;
    embedding.OrderBy = OrderOf(embedding);
    return embedding;
}

TEmbedding TEmbedCatalogue::DocumentOf(const TForeignKey& held) {
    TEmbedding embedding;
    embedding.Kind = TEmbedding::TKind::Document;
    embedding.Field = DocumentField(held);
    embedding.Schema = held.ReferencedSchema;
    embedding.Table = held.ReferencedTable;
    embedding.Columns = held.ReferencedColumns;
    embedding.ParentColumns = held.Columns;
    embedding.ForeignKey = held.Name;
    embedding.OrderBy = OrderOf(embedding);
    return embedding;
}

TEmbedding TEmbedCatalogue::ManyToManyOf(const TForeignKey& toParent, const TForeignKey& toOther) {
    TEmbedding embedding;
    embedding.Kind = TEmbedding::TKind::ManyToMany;
    embedding.Field = toOther.ReferencedTable;
    embedding.Schema = toOther.ReferencedSchema;
    embedding.Table = toOther.ReferencedTable;
    embedding.ParentColumns = toParent.ReferencedColumns;
    embedding.LinkSchema = toParent.Schema;
    embedding.LinkTable = toParent.Table;
    embedding.LinkParentColumns = toParent.Columns;
    embedding.LinkColumns = toOther.Columns;
    embedding.Columns = toOther.ReferencedColumns;
    // The link's own key is the pair of both; the far table names the row.
    embedding.ForeignKey = toOther.Name;
    embedding.OrderBy = OrderOf(embedding);
    return embedding;
}

std::vector<std::string> TEmbedCatalogue::OrderOf(const TEmbedding& embedding) {
    std::vector<std::string> order;
    for (const std::string& column : PrimaryKey(embedding.Schema, embedding.Table)) {
        if (!Holds(embedding.Columns, column)) order.push_back(column);
    }
    return order;
}

}  // namespace stilbrook
