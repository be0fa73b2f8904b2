#pragma once

#include <string>

#include "session/DataConvertModel.h"

namespace stilbrook {

/// The text of a query source. In memory line breaks are "\n"; in the file
/// each line break is written as "{<br>}" so the query stays on one line.
class TSourceQueryOptions : public TDataConvertModel {
public:
    std::string Sql;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    /// Compares the trimmed texts.
    bool Equals(const TDataConvertModel& other) const override;

    static std::string EncodeLineBreaks(const std::string& text);
    static std::string DecodeLineBreaks(const std::string& text);
};

}  // namespace stilbrook
