#pragma once

#include <memory>
#include <vector>

#include "session/ItemMapItem.h"
#include "session/ItemMapOptions.h"

namespace stilbrook {

class TConvertSessionObjectFactory;
class TItemMapDestColumnOptions;
class TItemMapSourceColumnOptions;

/// The map of many tables into as many collections: a list of table ->
/// collection items, each selected or not, and a field map per table.
class TNToNItemMapOptions : public TItemMapOptions {
public:
    TNToNItemMapOptions(TConvertSessionObjectFactory& factory, const std::string& sourceItemType,
                        const std::string& destItemType);
    ~TNToNItemMapOptions() override;

    std::vector<TItemMapItem> Items;

    TItemMapSourceColumnOptions& SourceColumns() const { return *sourceColumns_; }
    TItemMapDestColumnOptions& DestColumns() const { return *destColumns_; }

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    void SetSourceSet(TSourceSetOptions* sourceSet) override;
    void SetDestSet(TDestSetOptions* destSet) override;
    /// The number of selected items.
    int GetItemCount() const override;
    /// Configures the index-th selected item: its table as the source, its
    /// collection (or a new one named after the table) as the destination.
    void ConfigOne(int index) override;
    void AfterConvertOne(int index) override;

    /// Position in `Items` of the index-th selected item.
    std::size_t GetOriginIndex(int index) const;

private:
    std::unique_ptr<TItemMapSourceColumnOptions> sourceColumns_;
    std::unique_ptr<TItemMapDestColumnOptions> destColumns_;
};

}  // namespace stilbrook
