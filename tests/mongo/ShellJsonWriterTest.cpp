/*
 * Pins the exact text that the shell writer gives for BSON values. The tables, grouped by kind,
 * feed one parameterised test that wraps a payload in a document with the single key v and
 * compares the compact form. The plain tests after them cover what one value can't show:
 * indentation, empty documents, escaped keys and stream output.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "BsonBytes.h"
#include "mongo/BsonDocument.h"
#include "mongo/ShellJsonWriter.h"

namespace stilbrook {
namespace {

using namespace bsonbytes;

struct WriteCase {
    std::string name;
    char type;
    std::string payload;
    std::string json;  ///< the compact form of {v: ...}
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WriteCase. Without it, a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class ShellJsonWriterValueTest : public testing::TestWithParam<WriteCase> {};

TEST_P(ShellJsonWriterValueTest, WritesTheShellForm) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(OneItem(c.type, c.payload).ToJson(false), "{\"v\": " + c.json + "}");
}

// Twelve raw bytes from 24 hex digits. The objectid and dbpointer rows use the bytes in the
// payload and expect the same digits back in the text.
const std::string kOid = Hex("5f1a2b3c4d5e6f7081920a1b");

// The text has to keep the number's type: an int64 is wrapped even when it would fit an int32 (5),
// and an integral double keeps its ".0". The sum 0.1 + 0.2 needs 17 significant digits to read
// back as the same double. A timestamp's payload holds the increment before the seconds, the
// reverse of the order in Timestamp(1614834367, 3). Decimal(15, -1) is 15 times 10 to the power
// -1, hence 1.5.
INSTANTIATE_TEST_SUITE_P(Numbers, ShellJsonWriterValueTest, testing::Values(
    WriteCase{"int32", 0x10, Int32(-12), "-12"},
    WriteCase{"int64", 0x12, Int64(1234567890123), "NumberLong(1234567890123)"},
    WriteCase{"small int64", 0x12, Int64(5), "NumberLong(5)"},
    WriteCase{"integral double", 0x01, Double(3.0), "3.0"},
    WriteCase{"fraction", 0x01, Double(1.5), "1.5"},
    WriteCase{"shortest round trip", 0x01, Double(0.1), "0.1"},
    WriteCase{"sum", 0x01, Double(0.1 + 0.2), "0.30000000000000004"},
    WriteCase{"large", 0x01, Double(1e300), "1e+300"},
    WriteCase{"negative zero", 0x01, Double(-0.0), "-0.0"},
    WriteCase{"integral beyond 2^53", 0x01, Double(123456789012.0), "123456789012.0"},
    WriteCase{"nan", 0x01, Double(std::numeric_limits<double>::quiet_NaN()), "NaN"},
    WriteCase{"infinity", 0x01, Double(std::numeric_limits<double>::infinity()), "Infinity"},
    WriteCase{"minus infinity", 0x01, Double(-std::numeric_limits<double>::infinity()), "-Infinity"},
    WriteCase{"decimal", 0x13, Decimal(15, -1), "NumberDecimal(\"1.5\")"},
    WriteCase{"timestamp", 0x11, Int32(3) + Int32(1614834367), "Timestamp(1614834367, 3)"}));

INSTANTIATE_TEST_SUITE_P(Texts, ShellJsonWriterValueTest, testing::Values(
    WriteCase{"plain", 0x02, Text("abc"), "\"abc\""},
    WriteCase{"escapes", 0x02, Text("q\" b\\ \b\f\n\r\t"), R"("q\" b\\ \b\f\n\r\t")"},
    WriteCase{"control", 0x02, Text(std::string("\x01\x1f\0", 3)), R"("\u0001\u001f\u0000")"},
    WriteCase{"non-ascii as is", 0x02, Text("na\xC3\xAFve \xE4\xB8\xAD \xF0\x9F\x98\x80"),
              "\"na\xC3\xAFve \xE4\xB8\xAD \xF0\x9F\x98\x80\""},
    WriteCase{"slash not escaped", 0x02, Text("a/b"), "\"a/b\""}));

// Values are milliseconds since 1970 in UTC. ISODate is used from year 1 to year 9999; one
// millisecond outside either end switches to new Date with the plain number. The -1 row shows that
// negative values round down to the previous day, not towards zero.
INSTANTIATE_TEST_SUITE_P(Dates, ShellJsonWriterValueTest, testing::Values(
    WriteCase{"date", 0x09, Int64(1614834367123), R"(ISODate("2021-03-04T05:06:07.123Z"))"},
    WriteCase{"epoch", 0x09, Int64(0), R"(ISODate("1970-01-01T00:00:00.000Z"))"},
    WriteCase{"before epoch", 0x09, Int64(-1), R"(ISODate("1969-12-31T23:59:59.999Z"))"},
    WriteCase{"last of year 9999", 0x09, Int64(253402300799999), R"(ISODate("9999-12-31T23:59:59.999Z"))"},
    WriteCase{"first of year 1", 0x09, Int64(-62135596800000), R"(ISODate("0001-01-01T00:00:00.000Z"))"},
    WriteCase{"year 10000", 0x09, Int64(253402300800000), "new Date(253402300800000)"},
    WriteCase{"year 0", 0x09, Int64(-62135596800001), "new Date(-62135596800001)"}));

// A slash inside a pattern would end a /.../ literal early, and a backslash at its end would
// escape the closing slash, so both patterns take the object form. Subtype 4 becomes UUID with 16
// bytes; the two-byte row stays BinData. The code rows use the raw-string delimiter j because
// "f()" contains the characters )" that would close a plain raw string.
INSTANTIATE_TEST_SUITE_P(Others, ShellJsonWriterValueTest, testing::Values(
    WriteCase{"objectid", 0x07, kOid, R"(ObjectId("5f1a2b3c4d5e6f7081920a1b"))"},
    WriteCase{"true", 0x08, "\x01", "true"},
    WriteCase{"false", 0x08, std::string(1, '\0'), "false"},
    WriteCase{"null", 0x0A, "", "null"},
    WriteCase{"undefined", 0x06, "", "undefined"},
    WriteCase{"minkey", static_cast<char>(0xFF), "", "MinKey"},
    WriteCase{"maxkey", 0x7F, "", "MaxKey"},
    WriteCase{"binary", 0x05, Binary(0, "\x01\x02\x03"), R"(BinData(0, "AQID"))"},
    WriteCase{"user binary", 0x05, Binary(128, "\xff"), R"(BinData(128, "/w=="))"},
    WriteCase{"uuid", 0x05, Binary(4, Hex("0123456789abcdef0123456789abcdef")),
              R"(UUID("01234567-89ab-cdef-0123-456789abcdef"))"},
    WriteCase{"short subtype 4", 0x05, Binary(4, "\x01\x02"), R"(BinData(4, "AQI="))"},
    WriteCase{"regex", 0x0B, CString("ab+c") + CString("i"), "/ab+c/i"},
    WriteCase{"regex with slash", 0x0B, CString("a/b") + CString("m"),
              R"({"$regularExpression": {"pattern": "a/b", "options": "m"}})"},
    WriteCase{"regex ending in backslash", 0x0B, CString("a\\") + CString(""),
              R"({"$regularExpression": {"pattern": "a\\", "options": ""}})"},
    WriteCase{"symbol", 0x0E, Text("sym"), R"({"$symbol": "sym"})"},
    WriteCase{"code", 0x0D, Text("f()"), R"j({"$code": "f()"})j"},
    WriteCase{"code with scope", 0x0F, Int32(24) + Text("f()") + Document(Element(0x10, "x", Int32(1))),
              R"j({"$code": "f()", "$scope": {"x": 1}})j"},
    WriteCase{"dbpointer", 0x0C, Text("orders") + kOid,
              R"({"$dbPointer": {"$ref": "orders", "$id": ObjectId("5f1a2b3c4d5e6f7081920a1b")}})"},
    WriteCase{"empty document", 0x03, Document(""), "{}"},
    WriteCase{"empty array", 0x04, Document(""), "[]"},
    WriteCase{"array", 0x04, Document(Element(0x10, "0", Int32(1)) + Element(0x02, "1", Text("x"))), "[1, \"x\"]"}));

TEST(ShellJsonWriterTest, IndentsTwoBlanksPerLevel) {
    const TBsonDocument document = ToDocument(Document(
        Element(0x02, "name", Text("x")) +
        Element(0x04, "tags", Document(Element(0x02, "0", Text("a")) + Element(0x03, "1", Document(Element(0x10, "n", Int32(1)))))) +
        Element(0x03, "empty", Document("")) + Element(0x04, "none", Document(""))));
    // A container with items puts each one on its own line, while an empty one stays on the line
    // of its key. The array's stored keys "0" and "1" don't appear in the text.
    EXPECT_EQ(document.ToJson(),
              "{\n"
              "  \"name\": \"x\",\n"
              "  \"tags\": [\n"
              "    \"a\",\n"
              "    {\n"
              "      \"n\": 1\n"
              "    }\n"
              "  ],\n"
              "  \"empty\": {},\n"
              "  \"none\": []\n"
              "}");
    EXPECT_EQ(document.ToJson(false), R"({"name": "x", "tags": ["a", {"n": 1}], "empty": {}, "none": []})");
}

TEST(ShellJsonWriterTest, EmptyDocumentIsBraces) {
    EXPECT_EQ(TBsonDocument().ToJson(), "{}");
    EXPECT_EQ(TShellJsonWriter(true).Write(TBsonDocument()), "{}");
}

TEST(ShellJsonWriterTest, EscapesKeysLikeTexts) {
    // The quote and the line break in the key are escaped; the two bytes of the non-ASCII letter
    // are kept.
    const TBsonDocument document = ToDocument(Document(Element(0x10, "a\"b\n\xC3\xA4", Int32(1))));
    EXPECT_EQ(document.ToJson(false), "{\"a\\\"b\\n\xC3\xA4\": 1}");
}

TEST(ShellJsonWriterTest, StreamsCompactForm) {
    // Streaming gives the one-line form, unlike ToJson() without an argument, which indents.
    std::ostringstream out;
    out << OneItem(0x12, Int64(7));
    EXPECT_EQ(out.str(), "{\"v\": NumberLong(7)}");
}

}  // namespace
}  // namespace stilbrook
