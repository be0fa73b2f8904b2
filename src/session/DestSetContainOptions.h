#pragma once

#include <string>

#include "session/DataConvertModel.h"

namespace stilbrook {

class TDestOptions;

/// The container of the destination items of a many-item destination (the
/// target database for collections): it points the destination options at
/// one item before the item runs.
class TDestSetContainOptions : public TDataConvertModel {
public:
    virtual void ConfigDestOptions(TDestOptions& destOptions, const std::string& item) = 0;
    virtual bool IsNewItem(const std::string& name) const { return false; }
    /// Every "\" and "/" of a name becomes "_".
    virtual std::string NormalizeItemName(const std::string& name) const;
    /// As TDestSetOptions::LoadSummary, for every item of the container.
    virtual std::string LoadSummary() const { return {}; }
    /// As TDestSetOptions::GetLoadType, for every item of the container.
    virtual std::string GetLoadType() const { return {}; }
};

}  // namespace stilbrook
