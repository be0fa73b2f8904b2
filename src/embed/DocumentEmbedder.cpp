#include "embed/DocumentEmbedder.h"

#include <algorithm>
#include <filesystem>

#include "engine/DataReader.h"
#include "engine/TxtWriter.h"
#include "log/RunLog.h"
#include "mongo/BsonDocument.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "platform/UserFolders.h"
#include "sqlserver/BadFileName.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "sqlserver/DBDictionary.h"
#include "sqlserver/DBReader.h"

namespace stilbrook {

namespace {

std::string Rows(std::int64_t count, const std::string& what) {
    return std::to_string(count) + " " + what;
}

}  // namespace

TDocumentEmbedder::TDocumentEmbedder(const std::vector<TEmbedding>& embeddings, TEmbedRoot root,
                                     std::string collection)
    : root_(std::move(root)), collection_(std::move(collection)) {
    int alias = 0;
    for (const auto& embedding : embeddings) {
        TEmbedNode* parent = nullptr;
        for (TEmbedNode* node : all_) {
            if (node->Embedding().Path() == embedding.Parent) parent = node;
        }
        if (!embedding.Parent.empty() && parent == nullptr) {
            throw EStilbrook("The embedding " + embedding.Path() + " hangs from " + embedding.Parent +
                             ", which is not embedded.");
        }
        auto node = std::make_unique<TEmbedNode>(embedding, parent, ++alias);
        all_.push_back(node.get());
        (parent != nullptr ? parent->Children() : top_).push_back(std::move(node));
    }
    // Parents first, in the order of the embeddings.
    std::vector<TEmbedNode*> ordered;
    std::function<void(std::vector<std::unique_ptr<TEmbedNode>>&)> walk = [&](auto& nodes) {
        for (auto& node : nodes) {
            ordered.push_back(node.get());
            walk(node->Children());
        }
    };
    walk(top_);
    all_ = std::move(ordered);
}

TDocumentEmbedder::~TDocumentEmbedder() {
    for (auto& node : top_) node->Close();
}

std::string TDocumentEmbedder::ChangeCondition(const std::string& root, const std::string& lower,
                                               const std::string& upper) const {
    std::vector<std::string> terms;
    for (const TEmbedNode* node : all_) terms.push_back(node->ChangeCondition(root, lower, upper));
    return Join(terms, " or ");
}

void TDocumentEmbedder::Resolve(TDBDictionary& dictionary) {
    for (auto& node : top_) node->Resolve(dictionary, root_);
}

std::vector<std::string> TDocumentEmbedder::Queries() const {
    std::vector<std::string> queries;
    for (const TEmbedNode* node : all_) queries.push_back(node->StreamSql());
    return queries;
}

void TDocumentEmbedder::Start(TDBConvertObjectFactory& readers, std::function<TDataReader&()> rootReader) {
    readers_ = &readers;
    rootReaderOf_ = std::move(rootReader);
    rootReader_ = nullptr;
    opened_ = false;
    pending_ = false;
    waiting_.clear();
}

void TDocumentEmbedder::Open() {
    rootReader_ = &rootReaderOf_();
    rootKeys_.clear();
    for (const auto& key : root_.KeyColumns) {
        int found = -1;
        for (int i = 0; i < rootReader_->GetColumnCount() && found < 0; ++i) {
            if (SameText(rootReader_->GetColumnName(i), key)) found = i;
        }
        if (found < 0) {
            throw EStilbrook("The key column " + key + " of the root table is not among the columns read: the "
                             "embedded tables find their documents by it.");
        }
        rootKeys_.push_back(found);
    }
    for (TEmbedNode* node : all_) {
        // One load of the table writes its orphans file: the other ranges
        // of a load in ranges leave it alone.
        if (node->Embedding().Kind != TEmbedding::TKind::Array || !root_.FindOrphans) continue;
        std::string path = OrphanPath(*node);
        if (orphanFiles_.count(path) != 0) {
            node->SetOrphanFile(orphanFiles_[path].get());
            continue;
        }
        auto file = std::make_unique<TTxtWriter>();
        file->WriteHeader = true;
        file->SetFieldNames(node->Columns());
        file->Open(path);
        node->SetOrphanFile(file.get());
        orphanFiles_[path] = std::move(file);
    }
    for (auto& node : top_) node->ReferToRoot(*rootReader_);
    for (auto& node : top_) node->Open(*readers_, collection_);
    before_.assign(all_.size(), 0);
    opened_ = true;
}

TEmbedPosition TDocumentEmbedder::RootPosition() const {
    TEmbedPosition position;
    for (int index : rootKeys_) {
        if (rootReader_->IsNull(index)) {
            position.emplace_back(std::nullopt);
        } else {
            position.emplace_back(std::string(rootReader_->GetValue(index)));
        }
    }
    return position;
}

TDocumentEmbedder::TTally TDocumentEmbedder::Placed() const {
    TTally placed;
    for (const TEmbedNode* node : all_) placed.push_back(node->Counts.Placed);
    return placed;
}

void TDocumentEmbedder::BeginRow() {
    if (!opened_) Open();
    // A row the writer never completed (a value it refused) has its
    // document rejected, and the rows embedded in it with it.
    if (pending_) {
        for (TEmbedNode* node : all_) node->SkipRoot(position_);
    }
    position_ = RootPosition();
    for (auto& node : top_) {
        if (node->Cached()) node->NoteReference(*rootReader_);
    }
    pending_ = true;
    before_ = Placed();
}

void TDocumentEmbedder::Complete(TBsonDocument& document) {
    if (!pending_) return;
    pending_ = false;
    std::int64_t room = kMaxDocumentBytes - static_cast<std::int64_t>(document.Bytes().size());
    std::int64_t overflow = 0;
    try {
        for (auto& node : top_) node->EmbedInto(position_, document, room, overflow);
    } catch (const std::exception& error) {
        // What was placed, and what is left of the document, go with it.
        for (TEmbedNode* node : all_) node->SkipRoot(position_);
        TTally placed = Placed();
        for (std::size_t i = 0; i < all_.size(); ++i) placed[i] -= before_[i];
        Commit(placed, false);
        throw EStilbrook(std::string("A row embedded in the document could not be stored: ") + error.what());
    }
    TTally placed = Placed();
    current_.assign(all_.size(), 0);
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < all_.size(); ++i) {
        current_[i] = placed[i] - before_[i];
        if (current_[i] > 0) parts.push_back(Rows(current_[i], "rows of " + all_[i]->Name()));
    }
    auto size = static_cast<std::int64_t>(document.Bytes().size());
    if (overflow == 0 && size <= kMaxDocumentBytes) return;
    Commit(current_, false);
    std::int64_t wouldBe = std::max(size, kMaxDocumentBytes - room);
    throw EStilbrook("The document would take " + std::to_string(wouldBe) + " bytes with the rows embedded in it (" +
                     Join(parts, ", ") + "), more than MongoDB's 16 MB (" + std::to_string(kMaxDocumentBytes) +
                     "): its row is rejected, and those rows with it");
}

void TDocumentEmbedder::Commit(const TTally& tally, bool stored) {
    for (std::size_t i = 0; i < all_.size() && i < tally.size(); ++i) {
        (stored ? all_[i]->Counts.Embedded : all_[i]->Counts.InRejected) += tally[i];
    }
}

void TDocumentEmbedder::Sent(long long number, long long firstPending) {
    if (number < 0) {
        Commit(current_, true);
        return;
    }
    waiting_.emplace_back(number, current_);
    while (!waiting_.empty() && waiting_.front().first < firstPending) {
        Commit(waiting_.front().second, true);
        waiting_.pop_front();
    }
}

void TDocumentEmbedder::Refused(long long number) {
    if (number < 0) {
        Commit(current_, false);
        return;
    }
    for (auto at = waiting_.begin(); at != waiting_.end(); ++at) {
        if (at->first != number) continue;
        Commit(at->second, false);
        waiting_.erase(at);
        return;
    }
}

std::string TDocumentEmbedder::OrphanPath(const TEmbedNode& node) const {
    const TEmbedding& e = node.Embedding();
    bool link = e.Kind == TEmbedding::TKind::ManyToMany;
    std::string schema = link ? e.LinkSchema : e.Schema;
    std::string name = TBadFileName::ForTable(root_.Database, schema.empty() ? "dbo" : schema,
                                              link ? e.LinkTable : e.Table);
    if (name.ends_with("_bad.csv")) name = name.substr(0, name.size() - 8) + "_orphans.csv";
    return DocumentsFolder() + name;
}

std::int64_t TDocumentEmbedder::WriteOrphans(TEmbedNode& node) {
    if (node.OrphanSql().empty()) return 0;
    std::unique_ptr<TDBReader> reader = readers_->CreateDataReader();
    reader->SetSourceKind("Query");
    reader->SetSqlText(node.OrphanSql());
    reader->Open();
    std::string path = OrphanPath(node);
    auto& file = orphanFiles_[path];
    if (!file) {
        file = std::make_unique<TTxtWriter>();
        file->WriteHeader = true;
        std::vector<std::string> names;
        for (int i = 0; i < reader->GetColumnCount(); ++i) names.push_back(reader->GetColumnName(i));
        file->SetFieldNames(names);
        file->Open(path);
    }
    std::int64_t rows = 0;
    for (; reader->HasNext(); reader->Next()) {
        file->BeginRecord();
        for (int i = 0; i < reader->GetColumnCount(); ++i) file->SetValue(i, reader->GetValue(i));
        file->Write();
        ++rows;
    }
    file->Flush();
    reader->Close();
    return rows;
}

bool TDocumentEmbedder::Proves(const TEmbedNode& node) const {
    return node.Parent() == nullptr && node.Embedding().IsArray() && root_.Filter.empty() && root_.Skip == 0 &&
           root_.Take == 0 && rootReader_ != nullptr && !rootReader_->HasNext();
}

std::string TDocumentEmbedder::Line(const TEmbedNode& node) const {
    const TEmbedNode::TCounts& c = node.Counts;
    // A table read once into memory gives a row for each reference to it.
    std::string read = node.Cached() ? Rows(c.Read, "references found") + " (its " +
                                           Rows(node.CachedRows(), "rows read once") + ")"
                                     : Rows(c.Read, "rows read");
    std::string line = "Embedded " + root_.Database + "." + node.Name() +
                       " into " + collection_ + "." + node.Embedding().Path() + ": " + read +
                       ", " + Rows(c.Embedded, "embedded") + ", " + Rows(c.Orphans, c.Orphans == 1 ? "orphan" : "orphans") +
                       ", " + Rows(c.InRejected, "in rejected documents");
    if (c.BeyondLimit > 0) line += ", " + Rows(c.BeyondLimit, "left out by the limit");
    if (c.Repeated > 0) line += ", " + Rows(c.Repeated, "more than one for one reference");
    return line;
}

bool TDocumentEmbedder::Account(const std::function<void(const std::string&)>& report) {
    for (auto& [number, tally] : waiting_) Commit(tally, true);
    waiting_.clear();
    if (!opened_) return true;
    if (pending_) {
        for (TEmbedNode* node : all_) node->SkipRoot(position_);
        pending_ = false;
    }
    bool whole = rootReader_ != nullptr && !rootReader_->HasNext();
    for (TEmbedNode* node : all_) {
        if (whole && node->Direct()) node->DrainOrphans();
    }
    for (auto& node : top_) node->Close();
    bool verified = true;
    for (TEmbedNode* node : all_) {
        // Orphans are found only once every parent has come.
        if (whole && root_.FindOrphans) {
            std::int64_t orphans = WriteOrphans(*node);
            node->Counts.Read += orphans;
            node->Counts.Orphans += orphans;
        }
        const TEmbedNode::TCounts& c = node->Counts;
        bool balanced = c.Read == c.Embedded + c.InRejected + c.BeyondLimit + c.Repeated + c.Orphans;
        report((balanced ? "" : "NOT VERIFIED: ") + Line(*node));
        verified = verified && balanced;
        if (!Proves(*node)) continue;
        std::unique_ptr<TDBReader> count = readers_->CreateDataReader();
        count->SetSourceKind("Query");
        count->SetSqlText("select count_big(*) from " + node->OrphanTable());
        count->Open();
        std::string held = count->HasNext() ? std::string(count->GetValue(0)) : "0";
        count->Close();
        std::string table = node->OrphanName();
        if (held == std::to_string(c.Read)) {
            report("Verified: " + table + " holds " + held + " rows, each read once");
        } else {
            report("NOT VERIFIED: " + table + " holds " + held + " rows, " + std::to_string(c.Read) + " were read");
            verified = false;
        }
    }
    std::map<std::string, std::int64_t> orphans;
    for (TEmbedNode* node : all_) {
        orphans[OrphanPath(*node)] += node->Counts.Orphans;
        if (orphanFiles_.count(OrphanPath(*node)) == 0 && node->Counts.Orphans > 0) {
            TRunLog::Warn(std::to_string(node->Counts.Orphans) + " rows of " + node->Name() + " came for parents "
                          "this load did not read (rows changed while it read them): counted as orphans, in no file");
        }
    }
    for (auto& [path, file] : orphanFiles_) {
        file->Close();
        std::error_code ignored;
        if (orphans[path] == 0) {
            std::filesystem::remove(path, ignored);
        } else {
            TRunLog::Warn(std::to_string(orphans[path]) + " rows no parent takes are in " + path);
        }
    }
    orphanFiles_.clear();
    return verified;
}

}  // namespace stilbrook
