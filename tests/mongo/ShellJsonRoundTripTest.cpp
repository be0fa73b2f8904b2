/*
 * Builds BSON documents from raw type bytes and payloads, writes them as shell JSON, reads that
 * text back and compares the result with the starting document. One table of typed values feeds
 * both the whole-document tests and the value-by-value test, so a row added there reaches all
 * three. The last test runs the other way: it starts from hand-written text and checks that a
 * second trip leaves the writer's own output unchanged.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "BsonBytes.h"
#include "mongo/BsonDocument.h"

namespace stilbrook {
namespace {

using namespace bsonbytes;
using namespace std::string_literals;

// The payload is what follows the key in a BSON element, so it stays empty for the types that
// carry no value, such as null (0x0A) and MaxKey (0x7F).
struct TypedValue {
    char type;
    std::string payload;
};

// At least one value of every BSON type, with the edge values of each form.
std::vector<TypedValue> EveryType() {
    const std::string oid = Hex("5f1a2b3c4d5e6f7081920a1b");
    // Lengths inside a payload are written by hand and must add up. The scope row's 24 is 4 for
    // itself, 8 for the text "f()" (length, 3 letters, NUL) and 12 for {x: 1}. The subtype 2 row's
    // 7 is its inner length field (4) plus 3 bytes. The long text needs the s suffix, or it would
    // end at its \0.
    return {
        {0x01, Double(1.5)}, {0x01, Double(3.0)}, {0x01, Double(-0.0)}, {0x01, Double(0.1 + 0.2)},
        {0x01, Double(std::numeric_limits<double>::max())}, {0x01, Double(std::numeric_limits<double>::denorm_min())},
        {0x01, Double(1e21)}, {0x01, Double(std::numeric_limits<double>::quiet_NaN())},
        {0x01, Double(std::numeric_limits<double>::infinity())}, {0x01, Double(-std::numeric_limits<double>::infinity())},
        {0x02, Text("")}, {0x02, Text("q\" \\ / \x01\x7f\0 \xC3\xA4 \xF0\x9F\x98\x80 '"s)},
        {0x03, Document("")}, {0x03, Document(Element(0x10, "$gt", Int32(5)) + Element(0x02, "a.b", Text("x")))},
        {0x04, Document("")}, {0x04, Document(Element(0x12, "0", Int64(1)) + Element(0x04, "1", Document("")))},
        {0x05, Binary(0, "")}, {0x05, Binary(0, "\x01\x02\x03")}, {0x05, Int32(7) + '\x02' + Int32(3) + "\x01\x02\x03"},
        {0x05, Binary(4, Hex("0123456789abcdef0123456789abcdef"))}, {0x05, Binary(4, "\x01")}, {0x05, Binary(255, "\xfe\xff")},
        {0x06, ""},
        {0x07, oid},
        {0x08, "\x01"}, {0x08, std::string(1, '\0')},
        {0x09, Int64(1614834367123)}, {0x09, Int64(-1)}, {0x09, Int64(253402300800000)},
        {0x09, Int64(std::numeric_limits<std::int64_t>::min())},
        {0x0A, ""},
        {0x0B, CString("ab+c") + CString("imsx")}, {0x0B, CString("a/b") + CString("")},
        {0x0B, CString("a\\") + CString("i")}, {0x0B, CString("*x") + CString("")},
        {0x0C, Text("orders") + oid},
        {0x0D, Text("function () { return 1; }")},
        {0x0E, Text("sym")},
        {0x0F, Int32(24) + Text("f()") + Document(Element(0x10, "x", Int32(1)))},
        {0x10, Int32(0)}, {0x10, Int32(std::numeric_limits<std::int32_t>::min())},
        {0x10, Int32(std::numeric_limits<std::int32_t>::max())},
        {0x11, Int32(3) + Int32(1614834367)}, {0x11, Int32(-1) + Int32(-1)},
        {0x12, Int64(0)}, {0x12, Int64(std::numeric_limits<std::int64_t>::min())},
        {0x12, Int64(std::numeric_limits<std::int64_t>::max())},
        {0x13, Decimal(15, -1)}, {0x13, Decimal(0, 0)}, {0x13, Decimal(123, 20)},
        {0x7F, ""},
        {static_cast<char>(0xFF), ""},
    };
}

// Every value three times: at the top, inside an array and inside an
// embedded document, so each nesting path of the writer is read back.
TBsonDocument DocumentOfEveryType() {
    std::string top;
    std::string array;
    std::string embedded;
    const std::vector<TypedValue> values = EveryType();
    // The index keeps the keys of one document apart. Array elements take the bare number, because
    // BSON stores an array as a document with the keys "0", "1" and so on.
    for (std::size_t i = 0; i < values.size(); ++i) {
        top += Element(values[i].type, "k" + std::to_string(i), values[i].payload);
        array += Element(values[i].type, std::to_string(i), values[i].payload);
        embedded += Element(values[i].type, "e" + std::to_string(i), values[i].payload);
    }
    return ToDocument(Document(top + Element(0x04, "array", Document(array)) +
                               Element(0x03, "embedded", Document(embedded))));
}

TEST(ShellJsonRoundTripTest, IndentedFormReadsBackToTheSameBytes) {
    const TBsonDocument original = DocumentOfEveryType();
    const std::string json = original.ToJson(true);
    EXPECT_EQ(TBsonDocument::FromJson(json), original) << json;
}

TEST(ShellJsonRoundTripTest, CompactFormReadsBackToTheSameBytes) {
    const TBsonDocument original = DocumentOfEveryType();
    const std::string json = original.ToJson(false);
    EXPECT_EQ(TBsonDocument::FromJson(json), original) << json;
}

TEST(ShellJsonRoundTripTest, EachValueAloneReadsBack) {
    for (const TypedValue& value : EveryType()) {
        // With one value per document, a failure shows the value at fault instead of the whole
        // mixed document.
        const TBsonDocument original = OneItem(value.type, value.payload);
        EXPECT_EQ(TBsonDocument::FromJson(original.ToJson()), original) << original.ToJson();
    }
}

TEST(ShellJsonRoundTripTest, WriterFormOfReadTextIsStable) {
    // The text can't be compared with the output directly: the writer quotes the bare keys and
    // spells the date out with its time. Its first output is therefore the reference for the
    // second.
    const std::string text = "{a: 1, b: NumberLong(2), c: 2.5, d: ISODate(\"2021-03-04\"), e: [/x/i, MinKey]}";
    const std::string once = TBsonDocument::FromJson(text).ToJson();
    EXPECT_EQ(TBsonDocument::FromJson(once).ToJson(), once);
}

}  // namespace
}  // namespace stilbrook
