// Reads arbitrary text as a shell JSON filter or value. Text the reader takes
// must come back unchanged through the writer, indented and compact, and
// merge into another document. The same text is also read the way the
// MongoDB writer reads an array column: as the one member of a wrapper.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mongo/BsonDocument.h"
#include "mongo/JsonError.h"

using namespace stilbrook;

namespace {

void RequireRoundTrip(const TBsonDocument& document, bool indented) {
    const std::string json = document.ToJson(indented);
    bool same = false;
    try {
        same = TBsonDocument::FromJson(json) == document;
    } catch (const EStilbrook& error) {
        std::fprintf(stderr, "the reader refuses the writer's text: %s\n", error.what());
    }
    if (!same) {
        std::fprintf(stderr, "shell JSON does not read back to the same document:\n%s\n", json.c_str());
        std::abort();
    }
}

void ReadAsArrayValue(std::string_view text) {
    std::string wrapper = "{\"v\":";
    wrapper.append(text);
    wrapper += "}";
    try {
        TBsonDocument parsed = TBsonDocument::FromJson(wrapper);
        if (parsed.Count() == 1 && parsed.TypeOf("v") == TBsonType::Array) {
            (void)parsed.GetArray("v").ToJson(false);
        }
    } catch (const EStilbrook&) {
        // Refused JSON, or text libbson cannot hold.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadAsArrayValue(text);

    TBsonDocument document;
    try {
        document = TBsonDocument::FromJson(text);
    } catch (const EStilbrook&) {
        return 0;  // EJsonError, or what libbson refuses (a key holding NUL, a document past its limit)
    }
    RequireRoundTrip(document, true);
    RequireRoundTrip(document, false);

    TBsonDocument merged;
    try {
        merged.MergeJson(text);
    } catch (const EStilbrook& error) {
        std::fprintf(stderr, "MergeJson refuses text that FromJson reads: %s\n", error.what());
        std::abort();
    }
    return 0;
}
