#pragma once

#include <memory>
#include <string>

#include "session/DataConvertModel.h"

namespace stilbrook {

class TConvertSessionObjectFactory;
class TSourceOptions;

/// The source side of a session: one item, or a chosen set of items that are
/// put one after the other into the same source options.
class TSourceSetOptions : public TDataConvertModel {
public:
    /// `itemType` selects the source options class ("Table", "Query").
    TSourceSetOptions(TConvertSessionObjectFactory& factory, std::string setKind,
                      const std::string& itemType);
    ~TSourceSetOptions() override;

    const std::string& SetKind() const { return setKind_; }
    TSourceOptions& SourceOptions() const { return *sourceOptions_; }

    virtual void SetActive(int index) {}
    /// Puts item `index` into the source options.
    virtual void ConfigItem(int index) = 0;
    virtual int GetItemCount() const = 0;

private:
    std::string setKind_;
    std::unique_ptr<TSourceOptions> sourceOptions_;
};

}  // namespace stilbrook
