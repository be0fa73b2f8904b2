// Reads arbitrary text as the field-map line of a saved session item, then
// writes the map of what was read and reads that back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "session/DestOptions.h"
#include "session/FieldsMapStringTranslator.h"
#include "session/SourceOptions.h"

using namespace stilbrook;

namespace {

// Source and destination that only hold their selections.
class TFuzzSource : public TSourceOptions {
public:
    void CreateReader() override {}
    void PrepareReader() override {}
    std::string GetItemDescription() const override { return {}; }
    std::string GetItemName() const override { return ItemName; }
    void SetItemName(const std::string& name) override { ItemName = name; }
};

class TFuzzDest : public TDestOptions {
public:
    void CreateWriter() override {}
    void PrepareWriter() override {}
    void RefreshAfterNTo1First(const std::vector<std::string>&) override {}
    std::string GetItemName() const override { return {}; }
    void SaveTo(TIniFile&, const std::string&) override {}
    void LoadFrom(const TIniFile&, const std::string&) override {}
};

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "field map invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TFuzzSource source;
    TFuzzDest dest;
    TFieldsMapStringTranslator translator;
    translator.SourceOptions = &source;
    translator.DestOptions = &dest;
    try {
        translator.Read(text);
    } catch (const EStilbrook&) {
        return 0;  // a flag that is not a boolean, or an entry of fewer than three parts
    }
    Require(source.SelectedIndexes.size() == source.SelectedNames.size(), "one name per selected index");
    Require(dest.FieldNames.size() == source.SelectedNames.size(), "one field per selected column");

    // Every entry of the text is one source column.
    source.AllColumns.clear();
    std::size_t entries = text.empty() ? 0 : 1;
    for (char c : text) entries += c == '|' ? 1 : 0;
    source.AllColumns.resize(entries);
    for (std::size_t k = 0; k < source.SelectedIndexes.size(); ++k) {
        source.AllColumns.at(std::stoul(source.SelectedIndexes[k])) = source.SelectedNames[k];
    }
    const std::vector<std::string> fields = dest.FieldNames;
    const std::vector<std::string> names = source.SelectedNames;
    const std::string written = translator.Write();
    translator.Read(written);
    Require(source.SelectedNames == names, "the written map selects the same columns");
    Require(dest.FieldNames == fields, "the written map names the same fields");
    return 0;
}
