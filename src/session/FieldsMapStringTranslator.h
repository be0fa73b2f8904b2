#pragma once

#include <string>
#include <vector>

namespace stilbrook {

class TDestOptions;
class TSourceOptions;

/// Writes and reads the one-line field-map text of an item: one entry per
/// source column, joined by "|"; each entry is included flag ("-1"/"0"),
/// source column name, target field name, layout and key flag, joined by ";".
/// Reading takes each entry's column by its name.
class TFieldsMapStringTranslator {
public:
    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;

    /// The map of the current selection of the source and destination options.
    std::string Write() const;
    /// Replaces the source selection and the destination field list by the
    /// included entries of `text`. Raises on a flag that is not a boolean.
    void Read(const std::string& text) const;
    /// The target field names of the included entries of `text`, in order.
    static std::vector<std::string> IncludedFields(const std::string& text);
};

}  // namespace stilbrook
