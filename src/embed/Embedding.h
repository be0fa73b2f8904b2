#pragma once

#include <string>
#include <vector>

namespace stilbrook {

/// One table whose rows go into the documents of another's: an order's
/// lines as an array, its customer as a sub-document. It hangs from the
/// collection's root table or from another embedded table (its parent),
/// joined to it by columns the catalogue's foreign key gives, or that the
/// user declared where there is none.
struct TEmbedding {
    enum class TKind {
        /// One-to-many: the rows that reference the parent row, as an array.
        Array,
        /// Many-to-one or one-to-one: the row the parent row references, as
        /// an embedded document.
        Document,
        /// As `Document`, its fields put in the parent's own, each name
        /// behind `Field` as a prefix.
        Merged,
        /// Many-to-many: the rows a link table pairs with the parent row, as
        /// an array.
        ManyToMany,
    };

    /// The collection it fills, as the session names it; empty: the
    /// session's one collection.
    std::string Collection;
    /// The path of the embedding it hangs from ("lines"), empty for the root.
    std::string Parent;
    /// Its field in the parent's document; for `Merged` the prefix of its
    /// fields ("customer_").
    std::string Field;
    TKind Kind = TKind::Array;
    std::string Schema;
    std::string Table;
    /// The join: `Columns[i]` of this table equals `ParentColumns[i]` of the
    /// parent (for `ManyToMany`, of the link table: see below).
    std::vector<std::string> ParentColumns;
    std::vector<std::string> Columns;
    /// For `ManyToMany`: the link table, its columns equal to the parent's
    /// `ParentColumns`, and those equal to this table's `Columns`.
    std::string LinkSchema;
    std::string LinkTable;
    std::vector<std::string> LinkParentColumns;
    std::vector<std::string> LinkColumns;
    /// For arrays: the order of the elements, and how many at most (0: all).
    std::vector<std::string> OrderBy;
    int Limit = 0;
    /// The columns taken into the documents, and their field names (empty:
    /// the column names). Empty takes every column but those that only
    /// serve a join (unless `KeepJoinColumns`): an array's reference to its
    /// parent, and a reference that a document embedded below replaces.
    std::vector<std::string> SelectedColumns;
    std::vector<std::string> DestFields;
    bool KeepJoinColumns = false;
    /// The catalogue's foreign key it follows; empty for one the user declared.
    std::string ForeignKey;
    /// For a merge by a rowversion `IncrementalColumn`: this table's own
    /// rowversion column, so that a parent whose embedded rows changed is
    /// read again; for `ManyToMany` the link table's too.
    std::string IncrementalColumn;
    std::string LinkIncrementalColumn;

    /// "lines.product": where it is among the collection's embeddings.
    std::string Path() const { return Parent.empty() ? Field : Parent + "." + Field; }
    bool IsArray() const { return Kind == TKind::Array || Kind == TKind::ManyToMany; }
    static std::string KindName(TKind kind);
    /// Raises for a name that is none of the kinds.
    static TKind KindOf(const std::string& name);
    bool operator==(const TEmbedding&) const = default;
};

}  // namespace stilbrook
