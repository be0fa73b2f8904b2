#pragma once

#include <string>
#include <utility>
#include <vector>

#include "controls/TreeControl.h"
#include "embed/Embedding.h"
#include "wizard/EmbedTarget.h"

namespace stilbrook {

class TEmbedCatalogue;

/// A collection's document as the embedded tables page shows it: the root
/// table's fields, then each embedding as a node ("lines [ ]", "customer
/// { }") with the table and join it comes from, over its own fields as they
/// will be named and the embeddings that hang from it.
class TEmbedTree {
public:
    /// The key of the root table's row; an embedding's is its path behind "e:".
    static constexpr const char* kRootKey = "/";

    explicit TEmbedTree(TEmbedCatalogue& catalogue) : catalogue_(catalogue) {}

    std::vector<TTreeControl::TRow> Rows(const TEmbedTarget& target, const std::vector<TEmbedding>& embeddings);

    /// The columns an embedding takes when it names none, as the run takes
    /// them: every column of its table but those that only serve a join,
    /// unless it keeps them. Those are an array's reference to its parent
    /// (`Columns`), and the reference (`ParentColumns`) of each document or
    /// merged fields embedded directly below it, which the embedded row
    /// takes the place of. A document keeps the key it is found by; a
    /// many-to-many's table keeps every column (its link table is not
    /// embedded). `embeddings` are its collection's, for those below it.
    std::vector<std::string> Defaults(const TEmbedding& embedding, const std::vector<TEmbedding>& embeddings);
    /// The columns its editor lists: the defaults, and any other column it
    /// names, in the table's order.
    std::vector<std::string> Offered(const TEmbedding& embedding, const std::vector<TEmbedding>& embeddings);
    /// What it takes: each column and the field it is stored as.
    std::vector<std::pair<std::string, std::string>> Fields(const TEmbedding& embedding,
                                                            const std::vector<TEmbedding>& embeddings);

    static std::string KeyOf(const std::string& path) { return "e:" + path; }
    /// The path of an embedding's key; empty for any other row.
    static std::string PathOf(const std::string& key);
    /// "lines [ ]", "customer { }", "customer_* (merged)".
    static std::string Title(const TEmbedding& embedding);
    /// "order_items on order_id", "tags through product_tags".
    static std::string Source(const TEmbedding& embedding);

private:
    void AddFields(const std::string& key, const std::string& prefix, const TEmbedding& embedding,
                   const std::vector<TEmbedding>& embeddings, std::vector<TTreeControl::TRow>& rows);

    TEmbedCatalogue& catalogue_;
};

}  // namespace stilbrook
