#pragma once

#include <string>
#include <vector>

#include "session/DestSetContainOptions.h"

namespace stilbrook {

/// The target database as the container of the collections of an N-to-N
/// session, with the load type that every collection gets.
class TMongoCollectionsContainOptions : public TDestSetContainOptions {
public:
    /// Reads the collections of the target database.
    void SetServices(const TSessionServices& services) override;

    std::string LoadType;
    std::string LoadSummary() const override;
    std::string GetLoadType() const override { return LoadType; }
    std::vector<std::string> Collections;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    /// Compares the load type.
    bool Equals(const TDataConvertModel& other) const override;
    /// Re-reads the collections.
    void Refresh() override;
    /// The target database name.
    std::string GetDescription() const override;

    /// Points a collection destination at the (normalised) item with the
    /// container's load type and empty field lists, then refreshes it.
    void ConfigDestOptions(TDestOptions& destOptions, const std::string& item) override;
    /// True when no collection of that name exists (ignoring case).
    bool IsNewItem(const std::string& name) const override;
};

}  // namespace stilbrook
