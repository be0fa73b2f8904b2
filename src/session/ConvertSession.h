#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ConvertRun.h"
#include "session/TaskSession.h"

namespace stilbrook {

class TContentCheck;
class TItemCheckpoint;
class TKeyRanges;
class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TDataConvertModel;
class TDestSetOptions;
class TItemMapOptions;
class TMongoCollectionDestOptions;
class TMergeItem;
class TMergeOptions;
class TSourceSetOptions;
class TVerifyOptions;
class TEmbedOptions;
class TItemEmbedding;

/// A conversion session: eight option models in fixed order (convert type,
/// source set, destination set, item map, rows select, misc, merge, verify)
/// that save, load, compare and describe themselves in that order. It is the
/// run the engine executes, each item configured into a plan of the models it
/// set up.
class TConvertSession : public TTaskSession, public TConvertRun {
public:
    /// Only the session object factory creates sessions.
    TConvertSession(TConvertSessionObjectFactory& factory, const TConvertTypeOptions& typeOptions,
                    const TSessionFileSetting& setting);
    ~TConvertSession() override;

    void SaveToFile(const std::string& fileName) override;
    /// Loads every model in order (each then refreshes against the servers);
    /// an unnamed kind is taken from the file's extension.
    void LoadFromFile(const std::string& fileName) override;
    bool Equals(const TTaskSession& other) const override;
    void SaveModels(const std::string& fileName) override;
    bool IsBlank() const override;
    std::unique_ptr<TTaskSession> NewOfSameKind() const override;
    /// "From : <source>\r\nTo : <destination>".
    std::string GetDescription() const override;
    /// The description, what the run does to the destination's documents
    /// and, for a merge or an incremental read, by which key, which rows it
    /// reads (the last run's mark, read from the target), whether it
    /// carries deletes over, whether it compares each collection with
    /// its source and, for tables into collections, how many tables the
    /// runs without a window load at once.
    std::string GetSummary() const;

    int GetItemCount() const override;
    /// What each item fills (its collection, lower-cased), so that workers
    /// loading items side by side never share one; an item that cannot be
    /// configured gets a name of its own.
    std::vector<std::string> ItemTargets();
    /// Configures item `index` through the item map.
    void ConfigOne(int index);
    /// Configures item `index` and answers its collection with the writer
    /// prepared for it; null for an item that loads no collection.
    TMongoCollectionDestOptions* ItemCollection(int index);
    /// Configures item `index` and fills the plan with its source, its
    /// destination, the rows selection and the error allowance.
    void ConfigItem(int index, TConvertPlan& plan) override;
    void AfterConvertOne(int index) override;
    bool CanConvertCurrentItem() const override;
    std::string GetSourceItemName() const override;
    std::string GetDestItemName() const override;
    std::string GetLoadType() const override;
    /// The items the last run converted without failure, set by the executor.
    void SetSucceededItems(const std::vector<std::string>& items) override { succeededItems_ = items; }
    const std::vector<std::string>& SucceededItems() const { return succeededItems_; }
    /// "tables" for a set of tables, "files" for a set of collections,
    /// else "collections".
    std::string ItemNoun() const override;
    std::string DiagnosisFileExtension() const override { return FileExtension(); }
    /// The session file's models as they are now.
    void SaveForDiagnosis(const std::string& path) override { SaveModels(path); }

    TConvertTypeOptions& ConvertTypeOptions() const { return *convertTypeOptions_; }
    TSourceSetOptions& SourceSet() const { return *sourceSet_; }
    TDestSetOptions& DestSet() const { return *destSet_; }
    TItemMapOptions& ItemMap() const { return *itemMap_; }
    TConvertRowsSelectOptions& RowsSelect() const { return *rowsSelect_; }
    TConvertMiscOptions& Misc() const { return *misc_; }
    TMergeOptions& Merge() const { return *merge_; }
    TVerifyOptions& Verify() const { return *verify_; }
    /// The tables embedded into the documents of the session's collections.
    TEmbedOptions& Embeds() const { return *embeds_; }
    /// This run reads every row of an incremental item ("full=1"), and
    /// records the mark all the same.
    bool ReadEverything = false;
    /// A run that shows the first this many rows of each item as they would
    /// be stored and writes nothing ("preview=N"); 0 runs for real.
    std::int64_t Preview = 0;
    /// With `Preview`: receives each shown document's shell JSON besides the
    /// log (the wizard's summary page).
    std::function<void(const std::string& json)> PreviewSink;
    /// This run compares each collection with its source ("verify=content"),
    /// whatever the session says.
    bool VerifyContent = false;
    /// This process loads range `Index` (from 1) of `Count` of every item's
    /// rows, by the first column of its key ("partition=K/N"); the bounds are
    /// shared by the processes of `Job`. `Count` 0 loads every row.
    /// Without `Job`, the ranges are this process's own (`Bounds`), each
    /// loaded by one of its workers ("Partitions=N").
    struct TPartition {
        int Index = 0;
        int Count = 0;
        std::string Job;
        std::vector<std::string> Bounds;
        /// For the ranges of a "Replace" loaded side by side: the one
        /// collection they all fill (TStagedRanges), or why there is none.
        std::string Staging;
        std::string StagingFailure;
    };
    TPartition Partition;
    /// This run goes on from the checkpoints a run that stopped left
    /// ("resume=1"); without it every item reads all its rows again.
    bool Resume = false;
    /// The bounds of `count` ranges of item `index`'s rows, for its workers;
    /// none when the item is not split: it has fewer than `minRows` rows,
    /// carries deletes over, or loads no collection. Raises for an item that
    /// cannot be split (a Replace, no key).
    std::vector<std::string> DrawRanges(int index, int count, std::int64_t minRows);
    const std::vector<TDataConvertModel*>& Models() const { return models_; }

private:
    /// The current item's merge key and incremental read, and what it does
    /// once it has verified.
    void ConfigMerge(TConvertPlan& plan);
    /// A preview: the first rows only, shown, and nothing after the item.
    void ConfigPreview(TConvertPlan& plan);
    /// Whether and how the current item's collection is compared with its
    /// source once loaded.
    void ConfigContentCheck(TConvertPlan& plan);
    /// The tables embedded into the item's documents: their streams, the
    /// root read in their order, the writer completing each document.
    void ConfigEmbedding(TConvertPlan& plan);
    /// The range of the current item's rows this process loads; raises for
    /// a load that cannot be shared (a Replace, a source without a key).
    void ConfigPartition();
    /// Whether the current item keeps checkpoints, and with `Resume` where it
    /// goes on from.
    void ConfigCheckpoint(TConvertPlan& plan);
    /// How the current item's rows split into ranges; raises, naming `what`,
    /// for a load that cannot be split.
    TKeyRanges RangesOfItem(const std::string& what) const;
    /// A window of rows that starts past many: found by the key on the
    /// server, which sends only the window's rows, in key order.
    void SkipOnServer(TConvertPlan& plan);
    /// "range K of N", empty when the process loads every row.
    std::string RangeName() const;
    /// "Merge by key ...; _id is ..." and whether deletes are carried over;
    /// both empty unless the load type is "Merge".
    std::pair<std::string, std::string> MergeSummary() const;
    /// Which rows an incremental read takes this time; empty without an
    /// incremental column.
    std::string ReadSummary() const;
    /// The item's place in a one-target run, as the item map set it.
    void PlaceInTargetRun(TConvertPlan& plan) const;

    TConvertSessionObjectFactory& factory_;
    std::unique_ptr<TConvertTypeOptions> convertTypeOptions_;
    std::unique_ptr<TSourceSetOptions> sourceSet_;
    std::unique_ptr<TDestSetOptions> destSet_;
    std::unique_ptr<TItemMapOptions> itemMap_;
    std::unique_ptr<TConvertRowsSelectOptions> rowsSelect_;
    std::unique_ptr<TConvertMiscOptions> misc_;
    std::unique_ptr<TMergeOptions> merge_;
    std::unique_ptr<TVerifyOptions> verify_;
    std::unique_ptr<TEmbedOptions> embeds_;
    /// The eight models above, in save/load order.
    std::vector<TDataConvertModel*> models_;
    std::vector<std::string> succeededItems_;
    /// The current item's key, incremental read and mark.
    std::unique_ptr<TMergeItem> mergeItem_;
    std::unique_ptr<TContentCheck> contentCheck_;
    std::unique_ptr<TItemCheckpoint> checkpoint_;
    /// The current item's embedded tables.
    std::unique_ptr<TItemEmbedding> embedding_;
};

}  // namespace stilbrook
