#pragma once

#include <string>
#include <vector>

namespace stilbrook {

class TDestOptions;
class TSourceOptions;

/// The field map of a similar-tables run, by column name. It is taken from
/// the first table of the run (its chosen columns and their fields) and laid
/// on every later table by name, so that a table whose columns stand in
/// another order still fills each field from its own column. A later table
/// must have every mapped column and no column the first table lacks (unless
/// extra columns are to be left out); otherwise its item fails before any
/// row is read.
class TNTo1FieldMap {
public:
    /// Forgets the map: the next table configured takes it anew.
    void Reset();
    bool Taken() const { return taken_; }
    /// Takes the map from the first table's selection (all its columns when
    /// nothing was chosen) and the destination's field names.
    void Take(const TSourceOptions& source, const TDestOptions& dest);
    /// Lays the map on a later table: selects the mapped columns by name and
    /// gives the destination the mapped fields.
    void ApplyTo(TSourceOptions& source, TDestOptions& dest, bool ignoreExtraColumns) const;

    const std::vector<std::string>& SourceNames() const { return sourceNames_; }
    const std::vector<std::string>& FieldNames() const { return fieldNames_; }

private:
    void CheckColumns(const TSourceOptions& source, bool ignoreExtraColumns) const;

    bool taken_ = false;
    std::string firstTable_;
    std::vector<std::string> firstColumns_;
    std::vector<std::string> sourceNames_;
    std::vector<std::string> fieldNames_;
};

}  // namespace stilbrook
