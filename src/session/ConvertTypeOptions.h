#pragma once

#include <string>

#include "session/DataConvertModel.h"

namespace stilbrook {

/// How a session's source and destination relate.
enum class TSessionShape { OneToOne, NToOne, NToN, Invalid };

/// The kind of a session, named by its convert type: the source type, "To"
/// and the destination type joined ("TableToMongoCollection").
class TConvertTypeOptions : public TDataConvertModel {
public:
    TConvertTypeOptions() = default;
    /// Sets the convert type and derives the source and destination types.
    explicit TConvertTypeOptions(const std::string& convertType);
    /// Copies, filling an empty source or destination type from the convert type.
    TConvertTypeOptions(const TConvertTypeOptions& other);
    TConvertTypeOptions& operator=(const TConvertTypeOptions& other);

    std::string ConvertType;
    std::string SourceType;
    std::string DestType;
    std::string SourceStoreType;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    /// "ConvertType: .., SourceType: .., DestType: .., SourceStoreType: .."
    std::string GetDescription() const override;

    TSessionShape Shape() const;

    /// A type name containing "Set" names a set.
    static bool IsSetType(const std::string& type);
    /// The item type of a set type: the text ahead of "Set" ("TableSet" -> "Table").
    static std::string ItemTypeOf(const std::string& type);

private:
    void DeriveMissingTypes();
};

}  // namespace stilbrook
