#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ItemTarget.h"
#include "parsing/DateFormatMatcher.h"
#include "session/DataConvertModel.h"

namespace stilbrook {

class TDataWriter;

/// One destination field as the field map page describes it.
struct TDestItemInfo {
    std::string Name;
    std::string DateFormat;
    std::string NullIfText;
    bool IsKey = false;
};

/// The common part of one destination item: the field names by column, their
/// layouts, NULLIF texts and key flags, the writer, and the flags the item
/// map sets before each item of a run. It is the item's target the engine runs.
class TDestOptions : public TDataConvertModel, public TItemTarget {
public:
    TDestOptions();
    ~TDestOptions() override;

    std::vector<std::string> FieldNames;
    std::vector<std::pair<std::string, std::string>> DateFormats;
    std::vector<std::pair<std::string, std::string>> FieldTexts;
    std::vector<std::string> KeyFields;
    bool InNToNRun = false;
    bool InNTo1Run = false;
    bool IsFirstItem = false;
    bool IsLastItem = false;

    /// Compares field names, layouts and NULLIF texts.
    bool Equals(const TDataConvertModel& other) const override;
    /// The model's description, which is also the item target's.
    std::string GetDescription() const override { return TDataConvertModel::GetDescription(); }

    virtual void CreateWriter() = 0;
    virtual void FreeWriter();
    /// Hands the item's settings to the writer before the item runs.
    virtual void PrepareWriter() = 0;
    bool CanMapFields() const override { return false; }
    /// For the second and later items of an N-to-1 run: the new field names.
    virtual void RefreshAfterNTo1First(const std::vector<std::string>& fieldNames) = 0;
    /// The writer takes the field names the item map gave this item.
    void RefreshAfterFirstItem() override { RefreshAfterNTo1First(FieldNames); }
    virtual bool CanConvertItem() const { return true; }
    virtual std::string GetItemName() const = 0;
    /// As TDestSetOptions::LoadSummary, for this one destination.
    virtual std::string LoadSummary() const { return {}; }
    /// As TDestSetOptions::GetLoadType, for this one destination.
    virtual std::string GetLoadType() const { return {}; }

    /// Appends the field; its layout is kept only when the matcher accepts it.
    void AddItem(const TDestItemInfo& item);
    /// Forgets names, layouts, NULLIF texts and key flags.
    void ClearFields();
    /// Before each item of a run: refresh, then prepare the writer.
    void PrepareConvert() override;

    TDataWriter& DataWriter() const override;
    const TDateFormatMatcher& DateMatcher() const { return dateMatcher_; }

protected:
    void SetDataWriter(TDataWriter* writer) { writer_ = writer; }

private:
    TDataWriter* writer_ = nullptr;
    TDateFormatMatcher dateMatcher_;
};

}  // namespace stilbrook
