/*
 * Ties a TDocumentEmbedder to the load of one item. Configure describes the root's rows and key in
 * a TEmbedRoot, resolves the embeddings against the source database, makes the source read in key
 * order and then hands the embedder to the destination's writer. This object owns the embedder and
 * the writer gets a bare pointer, so the old one is detached before it is destroyed. ChangesOf
 * uses none of that state: it builds a tree of its own to word the change condition of an
 * incremental merge.
 */
#include "session/ItemEmbedding.h"

#include "embed/DocumentEmbedder.h"
#include "embed/EmbedKey.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "mongo/MongoWriter.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "session/KeyRanges.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/QuerySourceOptions.h"
#include "session/SessionServices.h"
#include "session/SourceOptions.h"
#include "sqlserver/DBConnection.h"
#include "sqlserver/DBObjectFactory.h"

namespace stilbrook {

TItemEmbedding::TItemEmbedding() = default;

// Defined here, where TDocumentEmbedder is a complete type: the header only declares it, and the
// unique_ptr could not delete it there.
TItemEmbedding::~TItemEmbedding() = default;

std::function<std::string(const std::string&, const std::string&)> TItemEmbedding::ChangesOf(
    TSourceOptions& source, const std::vector<TEmbedding>& embeddings) {
    if (embeddings.empty()) return nullptr;
    // The returned function may be called after this one has ended, so it shares ownership of the
    // tree and holds a copy of the root's SQL, with no reference to `source`.
    auto tree = std::make_shared<TDocumentEmbedder>(embeddings, TEmbedRoot(), "");
    std::string root = source.RowsFromSql();
    return [tree, root](const std::string& lower, const std::string& upper) {
        return tree->ChangeCondition(root, lower, upper);
    };
}

TItemAccount* TItemEmbedding::Configure(TSourceOptions& source, TMongoCollectionDestOptions& dest,
                                        const std::vector<TEmbedding>& embeddings,
                                        const std::vector<std::string>& keyFields, const TRowWindow& rows,
                                        bool findOrphans) {
    // The writer outlives this item's streams.
    dest.MongoWriter().SetExtension(nullptr);
    // Must follow SetExtension(nullptr), or the writer would for a moment point to a destroyed
    // embedder.
    embedder_.reset();
    if (embeddings.empty()) return nullptr;
    std::vector<std::string> keys = keyFields.empty() ? source.PrimaryKeyColumns() : keyFields;
    if (dynamic_cast<TQuerySourceOptions*>(&source) != nullptr || keys.empty() || source.RowsFromSql().empty()) {
        throw EStilbrook("Tables are embedded into the documents of " + source.GetItemName() + " by its key: a table "
                         "with a primary key (or the session's KeyFields) is needed, and a query has none.");
    }
    TEmbedRoot root;
    root.RowsSql = source.RowsFromSql();
    root.Filter = source.RowFilter;
    root.Skip = rows.Part ? rows.SkipRows : 0;
    root.Take = rows.Part ? rows.LoadRows : 0;
    root.Database = source.Services().Database().Connection().DatabaseName();
    root.FindOrphans = findOrphans;
    std::vector<std::pair<std::string, std::string>> types = source.ColumnServerTypes();
    std::vector<std::string> order;
    // KeyColumns, KeyTypes and `order` are filled in step, so that position i means the same key
    // column in all three.
    for (const auto& key : keys) {
        std::string type;
        for (const auto& [name, serverType] : types) {
            if (SameText(name, key)) type = serverType;
        }
        if (type.empty()) throw EStilbrook("The key column " + key + " is not a column of " + source.GetItemName() + ".");
        root.KeyColumns.push_back(key);
        root.KeyTypes.push_back(type);
        order.push_back(TEmbedKey(TKeyRanges(key, type).Quoted(), type).Sql());
    }
    embedder_ = std::make_unique<TDocumentEmbedder>(embeddings, root, dest.Collection);
    embedder_->Resolve(source.Services().Database().Dictionary());
    // The root's rows come in the order the embedded rows are merged in.
    source.RowOrder = Join(order, ", ");
    // The reader is passed as a callback, fetched when the embedder asks for it. The lambda refers
    // to `source`, which must outlive its use.
    embedder_->Start(source.Services().Readers(), [&source]() -> TDataReader& { return source.DataReader(); });
    for (const auto& query : embedder_->Queries()) TLog::GetLogger().Debug("Embedded rows: " + query);
    // Set last: when Resolve or Start raises, the writer is left without an extension.
    dest.MongoWriter().SetExtension(embedder_.get());
    return embedder_.get();
}

}  // namespace stilbrook
