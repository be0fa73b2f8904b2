#include "session/ConvertSession.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "engine/ConvertPlan.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "log/RunLog.h"
#include "mongo/LoadState.h"
#include "mongo/SharedRanges.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoObjectFactory.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/MyIniFile.h"
#include "platform/TextUtil.h"
#include "session/ContentCheck.h"
#include "session/EmbedOptions.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/ConvertSessionObjectFactory.h"
#include "session/ConvertTypeOptions.h"
#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/IncrementalMark.h"
#include "session/ItemEmbedding.h"
#include "session/ItemCheckpoint.h"
#include "session/KeyRanges.h"
#include "sqlserver/DBDictionary.h"
#include "sqlserver/DBObjectFactory.h"
#include "session/ItemMapOptions.h"
#include "session/MergeItem.h"
#include "session/MergeOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/QuerySourceOptions.h"
#include "session/SessionServices.h"
#include "session/SourceOptions.h"
#include "session/SourceSetOptions.h"
#include "session/VerifyOptions.h"

namespace stilbrook {

TConvertSession::TConvertSession(TConvertSessionObjectFactory& factory,
                                 const TConvertTypeOptions& typeOptions,
                                 const TSessionFileSetting& setting)
    : TTaskSession(setting),
      factory_(factory),
      convertTypeOptions_(std::make_unique<TConvertTypeOptions>(typeOptions)),
      sourceSet_(factory.NewSourceSetOptions(*convertTypeOptions_)),
      destSet_(factory.NewDestSetOptions(*convertTypeOptions_)),
      itemMap_(factory.NewItemMapOptions(*convertTypeOptions_)),
      rowsSelect_(std::make_unique<TConvertRowsSelectOptions>()),
      misc_(std::make_unique<TConvertMiscOptions>()),
      merge_(std::make_unique<TMergeOptions>()),
      verify_(std::make_unique<TVerifyOptions>()),
      embeds_(std::make_unique<TEmbedOptions>()),
      mergeItem_(std::make_unique<TMergeItem>()),
      contentCheck_(std::make_unique<TContentCheck>()),
      checkpoint_(std::make_unique<TItemCheckpoint>()),
      embedding_(std::make_unique<TItemEmbedding>()) {
    itemMap_->SetSourceSet(sourceSet_.get());
    itemMap_->SetDestSet(destSet_.get());
    models_ = {convertTypeOptions_.get(), sourceSet_.get(), destSet_.get(),
               itemMap_.get(),            rowsSelect_.get(), misc_.get(), merge_.get(), verify_.get(),
               embeds_.get()};
}

TConvertSession::~TConvertSession() = default;

void TConvertSession::SaveToFile(const std::string& fileName) {
    TTaskSession::SaveToFile(fileName);
    SaveModels(fileName);
}

void TConvertSession::SaveModels(const std::string& fileName) {
    TIniFile ini(fileName);
    for (TDataConvertModel* model : models_) model->SaveTo(ini, EffectiveSection());
    ini.UpdateFile();
}

void TConvertSession::LoadFromFile(const std::string& fileName) {
    TTaskSession::LoadFromFile(fileName);
    TMyIniFile ini(std::filesystem::absolute(fileName).string());
    for (TDataConvertModel* model : models_) {
        model->LoadFrom(ini, EffectiveSection());
        model->Refresh();
    }
    if (convertTypeOptions_->ConvertType.empty()) {
        convertTypeOptions_->ConvertType = factory_.GetConvertTypeByExtension(
            std::filesystem::path(fileName).extension().string());
    }
}

bool TConvertSession::Equals(const TTaskSession& other) const {
    const auto* that = dynamic_cast<const TConvertSession*>(&other);
    if (that == nullptr || models_.size() != that->models_.size()) return false;
    for (std::size_t i = 0; i < models_.size(); ++i) {
        if (!models_[i]->Equals(*that->models_[i])) return false;
    }
    return true;
}

bool TConvertSession::IsBlank() const {
    if (!FileName().empty()) return false;
    if (destSet_->GetDescription().empty()) return true;
    return GetItemCount() == 0;
}

std::unique_ptr<TTaskSession> TConvertSession::NewOfSameKind() const {
    return factory_.NewSession(TConvertTypeOptions(*convertTypeOptions_));
}

std::string TConvertSession::GetDescription() const {
    return "From : " + sourceSet_->GetDescription() + "\r\n" + "To : " + destSet_->GetDescription();
}

std::string TConvertSession::GetSummary() const {
    // What becomes of the documents, by which key, which rows are read,
    // what becomes of the deleted ones, whether the load is proved and how
    // many tables the runs without a window load at once.
    const auto [key, deletes] = MergeSummary();
    const std::string verify = verify_->Content ? verify_->GetDescription() + "." : std::string();
    // Only tables into their own collections load side by side, and never
    // in the wizard's window.
    const bool sideBySide = convertTypeOptions_->Shape() == TSessionShape::NToN && misc_->Workers > 1;
    const std::string workers = sideBySide ? "Scheduled and command-line runs load up to " +
                                                 std::to_string(misc_->Workers) +
                                                 " tables at once, each with connections of its own.\r\n"
                                                 "This window loads them one after another."
                                           : std::string();
    const std::string lines[] = {destSet_->LoadSummary(), key, ReadSummary(), deletes, verify, workers};
    std::string text = GetDescription();
    for (const std::string& line : lines) {
        if (!line.empty()) text += "\r\n" + line;
    }
    return text;
}

std::pair<std::string, std::string> TConvertSession::MergeSummary() const {
    if (!SameText(destSet_->GetLoadType(), "Merge")) return {};
    const bool oneSource = convertTypeOptions_->Shape() == TSessionShape::OneToOne;
    std::string key;
    if (!merge_->KeyFields.empty()) {
        key = "Merge by key " + Join(merge_->KeyFields, ", ");
    } else if (!oneSource) {
        key = "Merge by key: each table's primary key";
    } else {
        const TSourceOptions& source = sourceSet_->SourceOptions();
        std::vector<std::string> primary = source.PrimaryKeyColumns();
        key = primary.empty() ? std::string("Merge by key: none, the source has no primary key and the session "
                                            "names no key columns (the run fails)")
                              : "Merge by key " + Join(primary, ", ") + " (the primary key)";
    }
    key += merge_->IdFromKey ? "; _id is the key's value." : "; _id is an ObjectId, with a unique index on the key.";
    std::string deletes =
        merge_->SyncDeletes
            ? "Carries deletes over: the documents whose key is no longer in the source are deleted, at most " +
                  std::to_string(merge_->MaxDeletePercent) +
                  "% of the collection (more fails the item and deletes nothing)."
            : "Does not carry deletes over: a document whose row was deleted stays.";
    return {key, deletes};
}

std::string TConvertSession::ReadSummary() const {
    const std::string& column = merge_->IncrementalColumn;
    if (column.empty()) return {};
    if (ReadEverything) return "Reads every row this time (Read everything), then records the mark of " + column + ".";
    const TSourceOptions& source = sourceSet_->SourceOptions();
    const auto* dest = dynamic_cast<const TMongoCollectionDestOptions*>(&destSet_->DestOptions());
    if (convertTypeOptions_->Shape() != TSessionShape::OneToOne || dest == nullptr) {
        return "Reads the rows of each table with " + column + " above its last run's mark.";
    }
    std::optional<TLoadState::TMark> stored;
    try {
        const TSessionServices& services = source.Services();
        stored = TLoadState(services.Mongo().Connection().Client()).Read(TMergeItem::StateItem(source, *dest, services));
    } catch (const EStilbrook& error) {
        // The summary still shows; the run reads the mark again anyway.
        return "Reads the rows with " + column + " above the last run's mark (which cannot be read now: " +
               error.what() + ").";
    }
    if (!stored) return "Reads every row (no earlier run), then records the mark of " + column + ".";
    if (!SameText(stored->Column, column)) {
        return "Reads every row: the last run's mark is of column " + stored->Column + ", not " + column + ".";
    }
    std::string overlap;
    if (stored->Kind == TIncrementalMark::KindName(TIncrementalMark::TKind::DateTime) &&
        merge_->IncrementalOverlapSeconds > 0) {
        overlap = " less " + std::to_string(merge_->IncrementalOverlapSeconds) + " seconds";
    }
    return "Reads the rows with " + column + " above the last run's mark (" + stored->Value + ")" + overlap + ".";
}

int TConvertSession::GetItemCount() const { return itemMap_->GetItemCount(); }

std::vector<std::string> TConvertSession::ItemTargets() {
    std::vector<std::string> targets;
    for (int i = 0; i < GetItemCount(); ++i) {
        try {
            itemMap_->ConfigOne(i);
            targets.push_back(LowerCase(destSet_->DestOptions().GetItemName()));
        } catch (const std::exception&) {
            // Its failure is the run's to report, when the item comes.
            targets.push_back("\x1F" + std::to_string(i));
        }
    }
    return targets;
}

void TConvertSession::ConfigOne(int index) {
    itemMap_->ConfigOne(index);
    sourceSet_->SourceOptions().SetTargetName(destSet_->DestOptions().GetItemName());
    TLogger& log = TLog::GetLogger();
    for (TDataConvertModel* model : models_) log.Debug(model->GetDescription());
}

TMongoCollectionDestOptions* TConvertSession::ItemCollection(int index) {
    ConfigOne(index);
    auto* dest = dynamic_cast<TMongoCollectionDestOptions*>(&destSet_->DestOptions());
    if (dest != nullptr) dest->PrepareWriter();
    return dest;
}

void TConvertSession::ConfigItem(int index, TConvertPlan& plan) {
    plan.Completion = nullptr;
    plan.Check = nullptr;
    plan.Progress = nullptr;
    try {
        ConfigOne(index);
        ConfigMerge(plan);
        ConfigCheckpoint(plan);
    } catch (...) {
        // The item map places the item in a one-target run before anything
        // that can fail: the executor settles that target by it all the same.
        PlaceInTargetRun(plan);
        throw;
    }
    plan.Source = &sourceSet_->SourceOptions();
    plan.Target = &destSet_->DestOptions();
    plan.Rows.Part = LowerCase(rowsSelect_->LoadRowsType) == "part";
    plan.Rows.SkipRows = rowsSelect_->SkipRows;
    plan.Rows.LoadRows = rowsSelect_->LoadRows;
    plan.ErrorsToAllow = misc_->ErrorsToAllow;
    PlaceInTargetRun(plan);
    if (plan.Rows.Part && plan.Rows.SkipRows > 0 && Preview == 0) SkipOnServer(plan);
    if (Preview > 0) {
        ConfigPreview(plan);
    } else if (VerifyContent || verify_->Content) {
        ConfigContentCheck(plan);
    }
    ConfigEmbedding(plan);
    if (plan.Check != nullptr && Partition.Count > 0) {
        contentCheck_->Skip(std::string(Partition.Job.empty() ? "this worker" : "this process") + " loads " +
                            RangeName() + " of the rows; compare the collection once every range is loaded");
    }
}

void TConvertSession::ConfigEmbedding(TConvertPlan& plan) {
    plan.Account = nullptr;
    auto* dest = dynamic_cast<TMongoCollectionDestOptions*>(&destSet_->DestOptions());
    if (dest == nullptr) return;
    bool findOrphans = Partition.Count == 0 || Partition.Index == 1;
    plan.Account = embedding_->Configure(sourceSet_->SourceOptions(), *dest, embeds_->Of(dest->Collection),
                                         merge_->KeyFields, plan.Rows, findOrphans);
    if (plan.Account != nullptr && plan.Check == contentCheck_.get()) {
        contentCheck_->Skip("its documents embed other tables, which the comparison does not read");
    }
}

void TConvertSession::ConfigContentCheck(TConvertPlan& plan) {
    auto* dest = dynamic_cast<TMongoCollectionDestOptions*>(&destSet_->DestOptions());
    if (dest == nullptr) return;
    contentCheck_->Configure(sourceSet_->SourceOptions(), *dest, *merge_, plan);
    plan.Check = contentCheck_.get();
}

void TConvertSession::ConfigPreview(TConvertPlan& plan) {
    plan.Preview = true;
    plan.Completion = nullptr;
    plan.Rows.LoadRows = plan.Rows.Part ? std::min(plan.Rows.LoadRows, Preview) : Preview;
    plan.Rows.Part = true;
    TLog::GetLogger(TLog::kCommandLine).Info("Preview of " + destSet_->DestOptions().GetItemName() + ": " +
                                             destSet_->DestOptions().LoadSummary());
}

void TConvertSession::ConfigMerge(TConvertPlan& plan) {
    auto* dest = dynamic_cast<TMongoCollectionDestOptions*>(&destSet_->DestOptions());
    if (dest == nullptr) {
        if (Partition.Count > 0) throw EStilbrook("Only loads into MongoDB collections can be split into ranges.");
        return;
    }
    TSourceOptions& source = sourceSet_->SourceOptions();
    dest->Preview = Preview > 0;
    dest->PreviewSink = Preview > 0 ? PreviewSink : nullptr;
    dest->Share = Partition.Count == 0       ? ""
                  : Partition.Job.empty() ? RangeName()
                                          : "job " + Partition.Job + ", " + RangeName();
    dest->RangeStaging = Partition.Count == 0 ? "" : Partition.Staging;
    mergeItem_->SetEmbeddedChanges(embedding_->ChangesOf(source, embeds_->Of(dest->Collection)));
    mergeItem_->Configure(source, *dest, *merge_, source.Services(), ReadEverything, RangeName());
    if (Partition.Count > 0) ConfigPartition();
    if (mergeItem_->HasWork()) plan.Completion = mergeItem_.get();
}

void TConvertSession::ConfigCheckpoint(TConvertPlan& plan) {
    TSourceOptions& source = sourceSet_->SourceOptions();
    source.RowOrder.clear();
    auto* dest = dynamic_cast<TMongoCollectionDestOptions*>(&destSet_->DestOptions());
    if (dest == nullptr || Preview > 0) return;
    // A range of a replace fills what the run puts in place: it goes on
    // from no checkpoint of its own. Documents with embedded tables are
    // read in the order their streams are merged in: they keep none either.
    bool embeds = !embeds_->Of(dest->Collection).empty();
    checkpoint_->Configure(source, *dest, *merge_, RangeName(), Resume,
                           LowerCase(rowsSelect_->LoadRowsType) == "part" || !dest->RangeStaging.empty() || embeds);
    if (checkpoint_->Active()) plan.Progress = checkpoint_.get();
}

void TConvertSession::SkipOnServer(TConvertPlan& plan) {
    auto* dest = dynamic_cast<TMongoCollectionDestOptions*>(&destSet_->DestOptions());
    TSourceOptions& source = sourceSet_->SourceOptions();
    std::vector<std::string> keys = merge_->KeyFields.empty() ? source.PrimaryKeyColumns() : merge_->KeyFields;
    std::string rows = source.RowsFromSql();
    // A table's key of one column finds where the window starts; a query,
    // or any other source, is read from its first row and the rows before the
    // window passed over.
    if (dest == nullptr || dest->InNTo1Run || keys.size() != 1 || rows.empty() ||
        dynamic_cast<TQuerySourceOptions*>(&source) != nullptr) {
        return;
    }
    std::string type;
    for (const auto& [name, serverType] : source.ColumnServerTypes()) {
        if (SameText(name, keys.front())) type = serverType;
    }
    if (type.empty() || !source.RowOrder.empty()) return;
    TKeyRanges key(keys.front(), type);
    std::string where = source.RowFilter.empty() ? "" : " where " + source.RowFilter;
    std::optional<std::string> first =
        source.Services()
            .Database()
            .Dictionary()
            .ReadFirstValue("select " + key.Quoted() + " from " + rows + where + " order by " + key.Quoted() +
                            " offset " + std::to_string(plan.Rows.SkipRows) + " rows fetch next 1 rows only")
            .Value;
    // No row in the window: the engine says so as it always has.
    if (!first) return;
    std::string from = key.Quoted() + " >= " + key.Literal(*first);
    source.RowFilter = source.RowFilter.empty() ? from : "(" + source.RowFilter + ") and " + from;
    source.RowOrder = key.Quoted();
    TRunLog::Info("Skipping the first " + std::to_string(plan.Rows.SkipRows) + " rows of " +
                  source.SourceIdentity() + " in the order of " + keys.front() + ", on the server: reading " +
                  keys.front() + " >= " + *first);
    plan.Rows.SkipRows = 0;
}

std::string TConvertSession::RangeName() const {
    if (Partition.Count == 0) return {};
    return "range " + std::to_string(Partition.Index) + " of " + std::to_string(Partition.Count);
}

TKeyRanges TConvertSession::RangesOfItem(const std::string& what) const {
    auto& dest = dynamic_cast<TMongoCollectionDestOptions&>(destSet_->DestOptions());
    TSourceOptions& source = sourceSet_->SourceOptions();
    // The ranges of one process fill one staging collection, which the run
    // puts in place once; the processes of a job have none to share.
    bool replace = !dest.Merges() && SameText(dest.LoadType, "Replace");
    if (replace && !Partition.StagingFailure.empty()) throw EStilbrook(Partition.StagingFailure);
    if (replace && (!Partition.Job.empty() || (Partition.Count > 0 && Partition.Staging.empty()))) {
        throw EStilbrook(what + " cannot Replace collection " + dest.Collection +
                         ": each range would empty it. Prepare the collection once, then load it with "
                         "LoadType=Append or Merge.");
    }
    std::vector<std::string> keys = merge_->KeyFields.empty() ? source.PrimaryKeyColumns() : merge_->KeyFields;
    if (keys.empty() || source.RowsFromSql().empty()) {
        throw EStilbrook(what + " needs a key to split the rows of " + source.GetItemName() +
                         " by: it has no primary key, and the session names no KeyFields.");
    }
    std::string type;
    for (const auto& [name, serverType] : source.ColumnServerTypes()) {
        if (SameText(name, keys.front())) type = serverType;
    }
    if (type.empty()) {
        throw EStilbrook("The key column " + keys.front() + " is not a column of " + source.GetItemName() + ".");
    }
    return TKeyRanges(keys.front(), type);
}

std::vector<std::string> TConvertSession::DrawRanges(int index, int count, std::int64_t minRows) {
    ConfigOne(index);
    if (merge_->SyncDeletes) return {};
    TSourceOptions& source = sourceSet_->SourceOptions();
    if (dynamic_cast<TMongoCollectionDestOptions*>(&destSet_->DestOptions()) == nullptr) return {};
    TKeyRanges ranges = RangesOfItem("Partitions=" + std::to_string(count));
    TDBDictionary& dictionary = source.Services().Database().Dictionary();
    std::string rows = source.RowsFromSql();
    if (minRows > 0) {
        std::optional<std::string> held = dictionary.ReadFirstValue("select count_big(*) from " + rows).Value;
        if (!held || std::stoll(*held) < minRows) return {};
    }
    return ranges.FindBounds(dictionary, rows, count);
}

void TConvertSession::ConfigPartition() {
    auto& dest = dynamic_cast<TMongoCollectionDestOptions&>(destSet_->DestOptions());
    TSourceOptions& source = sourceSet_->SourceOptions();
    std::string partition = Partition.Job.empty()
                                ? "Partitions=" + std::to_string(Partition.Count)
                                : "partition=" + std::to_string(Partition.Index) + "/" + std::to_string(Partition.Count);
    TKeyRanges ranges = RangesOfItem(partition);
    const TSessionServices& services = source.Services();
    std::vector<std::string> bounds = Partition.Bounds;
    if (!Partition.Job.empty()) {
        std::string rows = source.RowsFromSql();
        bounds = TSharedRanges(services.Mongo().Connection().Client())
                     .Bounds(TMergeItem::StateItem(source, dest, services), Partition.Job, Partition.Count,
                             ranges.Column(),
                             [&] { return ranges.FindBounds(services.Database().Dictionary(), rows, Partition.Count); });
    }
    std::string condition = ranges.Condition(bounds, Partition.Index);
    source.RowFilter = source.RowFilter.empty() ? condition : "(" + source.RowFilter + ") and " + condition;
    TRunLog::Info("Loading " + RangeName() + " of " + source.SourceIdentity() + ": " +
                  ranges.Text(bounds, Partition.Index));
}

void TConvertSession::PlaceInTargetRun(TConvertPlan& plan) const {
    const TDestOptions& dest = destSet_->DestOptions();
    plan.OneTargetRun = dest.InNTo1Run;
    plan.FirstItem = dest.IsFirstItem;
    plan.LastItem = dest.IsLastItem;
}

void TConvertSession::AfterConvertOne(int index) { itemMap_->AfterConvertOne(index); }

bool TConvertSession::CanConvertCurrentItem() const {
    return destSet_->DestOptions().CanConvertItem();
}

std::string TConvertSession::GetSourceItemName() const {
    return sourceSet_->SourceOptions().GetItemName();
}

std::string TConvertSession::GetLoadType() const {
    const auto* dest = dynamic_cast<const TMongoCollectionDestOptions*>(&destSet_->DestOptions());
    if (dest == nullptr) return {};
    if (dest->Merges()) return "Merge";
    return SameText(dest->LoadType, "Replace") ? "Replace" : "Append";
}

std::string TConvertSession::GetDestItemName() const {
    return destSet_->DestOptions().GetItemName();
}

std::string TConvertSession::ItemNoun() const {
    const std::string& type = convertTypeOptions_->ConvertType;
    std::string source = type.substr(0, type.find("To"));
    if (source == "TableSet") return "tables";
    if (source == "MongoCollectionSet") return "files";
    return "collections";
}

}  // namespace stilbrook
