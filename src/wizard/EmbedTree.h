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

    /// The columns an embedding may take: its table's, the join's own only
    /// when it keeps them.
    std::vector<std::string> Offered(const TEmbedding& embedding);
    /// What it takes: each column and the field it goes to.
    std::vector<std::pair<std::string, std::string>> Fields(const TEmbedding& embedding);

    static std::string KeyOf(const std::string& path) { return "e:" + path; }
    /// The path of an embedding's key; empty for any other row.
    static std::string PathOf(const std::string& key);
    /// "lines [ ]", "customer { }", "customer_* (merged)".
    static std::string Title(const TEmbedding& embedding);
    /// "order_items on order_id", "tags through product_tags".
    static std::string Source(const TEmbedding& embedding);

private:
    void AddFields(const std::string& key, const std::string& prefix, const TEmbedding& embedding,
                   std::vector<TTreeControl::TRow>& rows);

    TEmbedCatalogue& catalogue_;
};

}  // namespace stilbrook
