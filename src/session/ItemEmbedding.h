#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "embed/Embedding.h"
#include "engine/RowWindow.h"

namespace stilbrook {

class TDocumentEmbedder;
class TItemAccount;
class TMongoCollectionDestOptions;
class TSourceOptions;

/// The tables embedded into the documents of the item being loaded: it
/// reads the root table in the order their streams are merged in and hands
/// the collection's writer what completes each document (TDocumentEmbedder).
class TItemEmbedding {
public:
    TItemEmbedding();
    ~TItemEmbedding();

    /// For the item of `source` into `dest`: null when `embeddings` is
    /// empty, else what accounts for their rows. `keyFields` are the
    /// session's (empty: the primary key); `rows` the window the item reads.
    /// Raises for a root without a key, or an embedding that cannot be.
    TItemAccount* Configure(TSourceOptions& source, TMongoCollectionDestOptions& dest,
                            const std::vector<TEmbedding>& embeddings, const std::vector<std::string>& keyFields,
                            const TRowWindow& rows, bool findOrphans);

    /// For an incremental merge: the condition that a row embedded in a
    /// document of `source` changed between two rowversions; none when
    /// `embeddings` is empty.
    static std::function<std::string(const std::string&, const std::string&)> ChangesOf(
        TSourceOptions& source, const std::vector<TEmbedding>& embeddings);

private:
    std::unique_ptr<TDocumentEmbedder> embedder_;
};

}  // namespace stilbrook
