#pragma once

#include <memory>
#include <string>

#include "session/DataConvertModel.h"

namespace stilbrook {

class TConvertSessionObjectFactory;
class TDestOptions;

/// The destination side of a session: one destination item, or a container
/// whose items are put one after the other into the same destination options.
class TDestSetOptions : public TDataConvertModel {
public:
    TDestSetOptions(TConvertSessionObjectFactory& factory, std::string setKind,
                    const std::string& itemType);
    ~TDestSetOptions() override;

    const std::string& SetKind() const { return setKind_; }
    TDestOptions& DestOptions() const { return *destOptions_; }

    /// Makes the named item the one the destination options describe.
    virtual void SetActiveItem(const std::string& item) = 0;
    /// What a run does to what the destination holds now, in a sentence for
    /// the summary page; empty when there is nothing to say.
    virtual std::string LoadSummary() const;
    /// How the destination takes the rows ("Append", "Replace", "Merge");
    /// empty where it has no choice.
    virtual std::string GetLoadType() const;

private:
    std::string setKind_;
    std::unique_ptr<TDestOptions> destOptions_;
};

}  // namespace stilbrook
