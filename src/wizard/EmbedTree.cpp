/*
 * Turns a target and its embeddings into tree rows, and works out which columns an embedding
 * stores and under what fields. Defaults applies the rules for leaving out join columns; Fields
 * uses it when nothing is selected, and Offered adds the selected columns to it. Row keys carry
 * the structure: "e:" starts an embedding's key and "f:" a field's, and the page reads the chosen
 * path back from them. Table columns come from the catalogue, whose failures are caught in
 * AddFields but pass through the other methods to their callers.
 */
#include "wizard/EmbedTree.h"

#include <algorithm>

#include "platform/TextUtil.h"
#include "wizard/EmbedCatalogue.h"

namespace stilbrook {
namespace {

TTreeControl::TIcon IconOf(TEmbedding::TKind kind) {
    switch (kind) {
        case TEmbedding::TKind::Array: return TTreeControl::TIcon::Array;
        case TEmbedding::TKind::Document: return TTreeControl::TIcon::Document;
        case TEmbedding::TKind::Merged: return TTreeControl::TIcon::Merged;
        case TEmbedding::TKind::ManyToMany: return TTreeControl::TIcon::Link;
    }
    // Reached only by a value outside the named kinds.
    return TTreeControl::TIcon::None;
}

// Compares with SameText, as the other column matches here do, so that names from the catalogue
// and typed ones meet.
bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

}  // namespace

std::vector<TTreeControl::TRow> TEmbedTree::Rows(const TEmbedTarget& target,
                                                 const std::vector<TEmbedding>& embeddings) {
    std::vector<TTreeControl::TRow> rows;
    rows.push_back({kRootKey, "", {target.Shown, target.Schema + "." + target.Table}, TTreeControl::TIcon::Table});
    // The root's fields are its field map's, each as it is stored.
    for (std::size_t i = 0; i < target.Fields.size(); ++i) {
        const std::string& field = target.Fields[i];
        // A field without a column at its position is taken to be named after itself, and the
        // second cell then stays empty.
        const std::string column = i < target.Columns.size() ? target.Columns[i] : field;
        rows.push_back({"f:/" + field, kRootKey, {field, column == field ? "" : column}, TTreeControl::TIcon::Column});
    }
    for (const TEmbedding& embedding : embeddings) {
        // The parent's key is built from its path alone, so it must equal the key that the
        // parent's own row gets from KeyOf.
        const std::string parent = embedding.Parent.empty() ? std::string(kRootKey) : KeyOf(embedding.Parent);
        const std::string key = KeyOf(embedding.Path());
        rows.push_back({key, parent, {Title(embedding), Source(embedding)}, IconOf(embedding.Kind)});
        const bool merged = embedding.Kind == TEmbedding::TKind::Merged;
        // A merged embedding's fields sit in the parent document, so its field name serves as
        // their prefix: "addr_" and City show as addr_City. Other kinds pass no prefix.
        AddFields(key, merged ? embedding.Field : std::string(), embedding, embeddings, rows);
    }
    return rows;
}

void TEmbedTree::AddFields(const std::string& key, const std::string& prefix, const TEmbedding& embedding,
                           const std::vector<TEmbedding>& embeddings, std::vector<TTreeControl::TRow>& rows) {
    try {
        // Fields finishes or throws before a row is added, so a failure leaves no half list beside
        // the "(no fields)" row.
        for (const auto& [column, field] : Fields(embedding, embeddings)) {
            rows.push_back({"f:" + key + "/" + column, key, {prefix + field, column == field ? "" : column},
                            TTreeControl::TIcon::Column});
        }
    } catch (const std::exception& error) {
        // The catalogue cannot be read now (a table gone, no logon): the
        // node stays, and says why it shows no fields.
        rows.push_back({"f:" + key + "/", key, {"(no fields)", error.what()}, TTreeControl::TIcon::None});
    }
}

// Starts from the table's columns and leaves out those the joins repeat: an array's own join
// columns, and the columns that document or merged embeddings directly below are joined on. For a
// Lines array joined on OrderId with a document below on ProductId, the columns OrderId, ProductId
// and Qty leave Qty. KeepJoinColumns keeps all three.
std::vector<std::string> TEmbedTree::Defaults(const TEmbedding& embedding, const std::vector<TEmbedding>& embeddings) {
    std::vector<std::string> joins;
    if (embedding.Kind == TEmbedding::TKind::Array) joins = embedding.Columns;
    const std::string path = embedding.Path();
    for (const TEmbedding& below : embeddings) {
        if (below.Parent != path || below.IsArray()) continue;
        joins.insert(joins.end(), below.ParentColumns.begin(), below.ParentColumns.end());
    }
    std::vector<std::string> columns;
    for (const std::string& column : catalogue_.Columns(embedding.Schema, embedding.Table)) {
        if (embedding.KeepJoinColumns || !Holds(joins, column)) columns.push_back(column);
    }
    return columns;
}

// A selected column stays on offer even when the defaults leave it out, so it can still be
// unchecked. Going through the catalogue's list keeps the table's order and drops selected names
// the table does not have.
std::vector<std::string> TEmbedTree::Offered(const TEmbedding& embedding, const std::vector<TEmbedding>& embeddings) {
    const std::vector<std::string> defaults = Defaults(embedding, embeddings);
    std::vector<std::string> offered;
    for (const std::string& column : catalogue_.Columns(embedding.Schema, embedding.Table)) {
        if (Holds(defaults, column) || Holds(embedding.SelectedColumns, column)) offered.push_back(column);
    }
    return offered;
}

// Pairs of column and field. An empty selection means the defaults under their own names;
// otherwise the selection's order holds, and a column with no entry in DestFields keeps its name.
std::vector<std::pair<std::string, std::string>> TEmbedTree::Fields(const TEmbedding& embedding,
                                                                    const std::vector<TEmbedding>& embeddings) {
    std::vector<std::pair<std::string, std::string>> fields;
    if (embedding.SelectedColumns.empty()) {
        for (const std::string& column : Defaults(embedding, embeddings)) fields.emplace_back(column, column);
        return fields;
    }
    for (std::size_t i = 0; i < embedding.SelectedColumns.size(); ++i) {
        const std::string& column = embedding.SelectedColumns[i];
        fields.emplace_back(column, i < embedding.DestFields.size() ? embedding.DestFields[i] : column);
    }
    return fields;
}

// "e:orders.lines" gives "orders.lines"; a key of another form gives an empty path, which callers
// take as no embedding.
std::string TEmbedTree::PathOf(const std::string& key) { return key.starts_with("e:") ? key.substr(2) : ""; }

std::string TEmbedTree::Title(const TEmbedding& embedding) {
    switch (embedding.Kind) {
        case TEmbedding::TKind::Array:
        case TEmbedding::TKind::ManyToMany: return embedding.Field + " [ ]";
        case TEmbedding::TKind::Document: return embedding.Field + " { }";
        case TEmbedding::TKind::Merged: return embedding.Field + "* (merged)";
    }
    return embedding.Field;
}

std::string TEmbedTree::Source(const TEmbedding& embedding) {
    if (embedding.Kind == TEmbedding::TKind::ManyToMany) {
        return embedding.Table + " through " + embedding.LinkTable;
    }
    std::vector<std::string> pairs;
    for (std::size_t i = 0; i < embedding.Columns.size(); ++i) {
        const std::string& parent = i < embedding.ParentColumns.size() ? embedding.ParentColumns[i] : "";
        // A name shared by both sides is written once: "Lines on OrderId", but "Lines on OrderId =
        // Id" when they differ.
        pairs.push_back(SameText(parent, embedding.Columns[i]) ? parent : embedding.Columns[i] + " = " + parent);
    }
    std::string join = embedding.Table + " on " + Join(pairs, ", ");
    if (embedding.ForeignKey.empty()) join += " (declared)";
    return join;
}

}  // namespace stilbrook
