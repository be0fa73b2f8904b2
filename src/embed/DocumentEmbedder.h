#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "embed/EmbedNode.h"
#include "embed/Embedding.h"
#include "engine/ItemAccount.h"
#include "mongo/DocumentExtension.h"

namespace stilbrook {

class TDataReader;
class TDBConvertObjectFactory;
class TDBDictionary;
class TTxtWriter;

/// Puts the rows of a collection's embedded tables into its documents as
/// the root table's rows are written: each embedded table is one stream in
/// the order of the documents (TEmbedNode), merged into the row's document
/// when the writer completes it, so that memory holds one document at a
/// time whatever the tables hold. A document that would pass 16 MB is
/// refused with its sizes, and its row goes to the rejected-rows file.
///
/// Every row an embedded table gives is accounted for once the item ends:
/// embedded, in a rejected document, left out by a limit, or an orphan
/// (a row no parent takes), which goes to "<table>_orphans.csv" beside the
/// rejected-rows files.
class TDocumentEmbedder : public TDocumentExtension, public TItemAccount {
public:
    static constexpr std::int64_t kMaxDocumentBytes = 16 * 1024 * 1024;

    /// The embeddings of `collection` (parents before their children),
    /// under the root table `root`.
    TDocumentEmbedder(const std::vector<TEmbedding>& embeddings, TEmbedRoot root, std::string collection);
    ~TDocumentEmbedder() override;

    /// For a merge by a rowversion: the condition, on the root table `root`
    /// of the outer query, that a row of any embedded table changed between
    /// `lower` (empty: from the first) and `upper`; raises for an embedding
    /// without its IncrementalColumn.
    std::string ChangeCondition(const std::string& root, const std::string& lower, const std::string& upper) const;
    /// Checks every embedding against the catalogue and builds its query;
    /// raises for one that cannot be.
    void Resolve(TDBDictionary& dictionary);
    /// The streams open with the first row, from `readers`; the root's key
    /// is read from the row of the reader `rootReader` gives then.
    void Start(TDBConvertObjectFactory& readers, std::function<TDataReader&()> rootReader);
    /// The queries the streams run, for the log.
    std::vector<std::string> Queries() const;

    void BeginRow() override;
    void Complete(TBsonDocument& document) override;
    void Sent(long long number, long long firstPending) override;
    void Refused(long long number) override;
    bool Account(const std::function<void(const std::string&)>& report) override;

private:
    using TTally = std::vector<std::int64_t>;

    void Open();
    TEmbedPosition RootPosition() const;
    TTally Placed() const;
    void Commit(const TTally& tally, bool stored);
    /// The orphans the query of `node` finds, into its file.
    std::int64_t WriteOrphans(TEmbedNode& node);
    std::string OrphanPath(const TEmbedNode& node) const;
    std::string Line(const TEmbedNode& node) const;
    /// The server's count of the table's rows, when every one of them must
    /// have been read: an array right under a root read whole.
    bool Proves(const TEmbedNode& node) const;

    TEmbedRoot root_;
    std::string collection_;
    std::vector<std::unique_ptr<TEmbedNode>> top_;
    /// Every node, parents first.
    std::vector<TEmbedNode*> all_;
    TDBConvertObjectFactory* readers_ = nullptr;
    std::function<TDataReader&()> rootReaderOf_;
    TDataReader* rootReader_ = nullptr;
    std::vector<int> rootKeys_;
    bool opened_ = false;
    bool pending_ = false;
    TEmbedPosition position_;
    TTally before_;
    TTally current_;
    /// Documents in the batch, by row number, with what they hold.
    std::deque<std::pair<long long, TTally>> waiting_;
    std::map<std::string, std::unique_ptr<TTxtWriter>> orphanFiles_;
    std::map<std::string, std::string> orphanPaths_;
};

}  // namespace stilbrook
