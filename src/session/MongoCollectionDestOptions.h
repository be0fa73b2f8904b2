#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/DestOptions.h"

namespace stilbrook {

class TMongoWriter;

/// A destination that is one MongoDB collection, appended to or replaced.
/// Its writer is created once and serves every item of the session.
class TMongoCollectionDestOptions : public TDestOptions {
public:
    TMongoCollectionDestOptions();
    ~TMongoCollectionDestOptions() override;

    std::string Collection;
    /// "Append", "Replace" or "Merge"; empty is read as append by the writer.
    std::string LoadType;
    /// For "Merge", set by the run before each item: the fields of the key
    /// and whether "_id" is its value (else an ObjectId).
    std::vector<std::string> MergeKeyFields;
    bool IdFromKey = true;
    /// Set by the run: the writer shows each document and writes nothing.
    bool Preview = false;
    /// Set by the run: the part of the load this process shares with the
    /// other processes of its job, empty for the whole (TMongoWriter).
    std::string Share;
    /// Set by the run for a range of a "Replace" loaded side by side: the
    /// collection every range fills, which the run puts in place.
    std::string RangeStaging;
    /// Set by the run with `Preview`: what else receives each shown document.
    std::function<void(const std::string& json)> PreviewSink;
    bool Merges() const;
    /// The known field names of the collection.
    std::vector<std::string> CollectionFields;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    /// Re-reads the collection's field names from the target.
    void Refresh() override;
    /// "Collection: " + the collection.
    std::string GetDescription() const override;

    /// The writer is made here, from the writers the session was handed,
    /// and serves every item of the session.
    void SetServices(const TSessionServices& services) override;
    void CreateWriter() override;
    void FreeWriter() override;
    void PrepareWriter() override;
    bool CanMapFields() const override { return true; }
    void RefreshAfterNTo1First(const std::vector<std::string>& fieldNames) override;
    std::string GetItemName() const override { return Collection; }
    /// What becomes of the collection's documents (their number now): kept
    /// beside the rows, or, for "Replace", kept until the load has verified.
    std::string LoadSummary() const override;
    std::string GetLoadType() const override { return LoadType; }

    TMongoWriter& MongoWriter() const;

private:
    std::unique_ptr<TMongoWriter> writer_;
};

}  // namespace stilbrook
