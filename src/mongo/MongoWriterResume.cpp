// The start of an "Append" or "Replace" load that goes on from where a run
// that stopped left it (`resume=1`): the rows after its checkpoint are read
// again, so the documents that run wrote after it are removed first.
#include "log/RunLog.h"
#include "mongo/BsonAccess.h"
#include "mongo/FieldPaths.h"
#include "mongo/MongoClient.h"
#include "mongo/MongoWriter.h"
#include "mongo/StagingCollection.h"
#include "platform/Exceptions.h"

#include <array>

#include <bson/bson.h>

namespace stilbrook {

void TMongoWriter::ResumeReplace() {
    TMongoClient& client = Client();
    std::string target = client.Database() + "." + collection_;
    if (resume_->Staged) {
        staging_ = std::make_unique<TStagingCollection>(client.Database(), collection_);
        writeCollection_ = staging_->Name();
    }
    std::int64_t removed = RemoveAfterResumePoint(writeCollection_, false);
    std::int64_t kept = client.Count(writeCollection_);
    emptiedAt_ = writtenCount_;
    resumedKept_ = kept;
    TRunLog::Info("Going on loading " + client.Database() + "." + writeCollection_ + ": it keeps the " +
                  std::to_string(kept) + " documents of the run that stopped" +
                  (removed > 0 ? " (" + std::to_string(removed) + " written after its checkpoint removed)" : "") +
                  (resume_->Staged ? "; it replaces " + target + " when the load has verified" : ""));
}

void TMongoWriter::ResumeAppend() {
    if (hasIdColumn_) {
        throw EStilbrook("resume=1 cannot go on appending to " + collection_ +
                         ": its documents take their \"_id\" from the rows, so those the run that stopped wrote "
                         "cannot be told from the ones the collection held before. Remove them and run it "
                         "without resume=1.");
    }
    std::int64_t removed = RemoveAfterResumePoint(writeCollection_, true);
    TRunLog::Info("Going on appending to " + Client().Database() + "." + collection_ +
                  (removed > 0 ? ": " + std::to_string(removed) +
                                     " documents the run that stopped wrote after its checkpoint were removed"
                               : ""));
}

std::int64_t TMongoWriter::RemoveAfterResumePoint(const std::string& collection, bool append) {
    TBsonDocument filter = AfterResumeKey();
    if (append) {
        // ObjectIds begin with the second they were made in.
        std::array<std::uint8_t, 12> floor{};
        auto seconds = static_cast<std::uint32_t>(resume_->StartedSeconds);
        for (int i = 0; i < 4; ++i) floor[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seconds >> (24 - 8 * i));
        TBsonDocument since;
        since.AppendObjectId("$gte", floor);
        TBsonDocument both;
        both.AppendDocument("_id", since);
        TBsonDocument terms;
        terms.AppendDocument("0", both);
        terms.AppendDocument("1", filter);
        filter = TBsonDocument();
        filter.AppendArray("$and", terms);
    }
    try {
        return Client().Delete(collection, filter, false);
    } catch (const std::exception& error) {
        throw EStilbrook("MongoDB did not remove from " + collection + " the documents written after the "
                         "checkpoint: " + error.what());
    }
}

TBsonDocument TMongoWriter::AfterResumeKey() {
    // The checkpoint row typed as its document was: its key compares with
    // the stored ones as MongoDB orders them, the order the rows are read in.
    std::vector<std::optional<std::string_view>> values(fieldNames_.size());
    for (const auto& [index, text] : resume_->Key) {
        if (index < 0 || index >= static_cast<int>(values.size())) {
            throw EStilbrook("The checkpoint of " + collection_ + " names a column the load does not have.");
        }
        values[static_cast<std::size_t>(index)] = text;
    }
    std::string bytes;
    AppendStoredDocument(values, bytes);
    NewDocument();
    TBsonDocument row =
        TBsonDocument::FromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // (k1 > v1) or (k1 = v1 and k2 > v2) or ...
    TBsonDocument terms;
    for (std::size_t i = 0; i < resume_->Key.size(); ++i) {
        TBsonDocument term;
        for (std::size_t j = 0; j <= i; ++j) {
            std::string path = TFieldPaths::StoredName(fieldNames_[static_cast<std::size_t>(resume_->Key[j].first)]);
            bson_iter_t root;
            bson_iter_t value;
            if (!bson_iter_init(&root, TBsonAccess::Raw(row)) || !bson_iter_find_descendant(&root, path.c_str(), &value)) {
                throw EStilbrook("The checkpoint's key has no field " + path + " in " + collection_ + ".");
            }
            if (j < i) {
                bson_append_iter(TBsonAccess::Raw(term), path.c_str(), static_cast<int>(path.size()), &value);
                continue;
            }
            TBsonDocument greater;
            bson_append_iter(TBsonAccess::Raw(greater), "$gt", 3, &value);
            term.AppendDocument(path, greater);
        }
        terms.AppendDocument(std::to_string(i), term);
    }
    TBsonDocument filter;
    filter.AppendArray("$or", terms);
    return filter;
}

}  // namespace stilbrook
