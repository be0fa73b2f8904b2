/*
 * Checks how TBsonDocument::FromJson reads the shell's relaxed JSON, both the BSON it builds and
 * the errors it raises. Two parameterised tests do most of the work: one wraps a value in a
 * document and compares the result with BSON put together by the BsonBytes.h helpers, the other
 * expects an EJsonError with a given position and message. The tables that follow each of them
 * supply the cases by topic. Plain tests cover what a single value cannot show, such as key order,
 * duplicate keys, blanks and fresh ids. The tests share only constants.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BsonBytes.h"
#include "mongo/BsonDocument.h"
#include "mongo/JsonError.h"

namespace stilbrook {
namespace {

using namespace bsonbytes;

// Milliseconds since 1970 in UTC. It is kMarch4 plus 18,367,123, the milliseconds in 5 h 6 min
// 7.123 s.
constexpr std::int64_t kMarch4At050607123 = 1614834367123;  // 2021-03-04T05:06:07.123Z
constexpr std::int64_t kMarch4 = 1614816000000;              // 2021-03-04T00:00:00Z
// Hex turns the 24 digits into 12 raw bytes. An ObjectId has no length in front of it, so this is
// the complete payload.
const std::string kOid = Hex("5f1a2b3c4d5e6f7081920a1b");
// 16 raw bytes, passed through Binary(4, ...) in the tables because a UUID is stored as a binary
// of subtype 4.
const std::string kUuid = Hex("0123456789abcdef0123456789abcdef");

struct ValueCase {
    std::string json;  ///< the value of v in {v: ...}
    // The BSON type byte that precedes the key. MinKey's 0xFF needs a cast in the tables: where
    // char is signed it does not fit, and braces refuse a narrowing conversion.
    char type;
    // The bytes that follow the key, with numbers in BSON's little-endian order. Empty for types
    // that carry no value, such as null and MinKey.
    std::string payload;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValueCase. Without it a failure would show the parameter as a dump of raw bytes.
void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.json; }

class ShellJsonValueTest : public testing::TestWithParam<ValueCase> {};

// Compares entire documents, so a wrong type fails even where the number is equal: 5 as Int32 is
// not 5 as Int64.
TEST_P(ShellJsonValueTest, ReadsToExactBsonTypeAndValue) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(TBsonDocument::FromJson("{v: " + c.json + "}"), OneItem(c.type, c.payload));
}

INSTANTIATE_TEST_SUITE_P(Texts, ShellJsonValueTest, testing::Values(
    ValueCase{R"("abc")", 0x02, Text("abc")},
    ValueCase{R"('single "quoted"')", 0x02, Text("single \"quoted\"")},
    ValueCase{R"('it\'s')", 0x02, Text("it's")},
    ValueCase{R"("\" \\ \/ \b \f \n \r \t")", 0x02, Text("\" \\ / \b \f \n \r \t")},
    ValueCase{R"("\u00e9\u4E2D")", 0x02, Text("\xC3\xA9\xE4\xB8\xAD")},
    ValueCase{R"("\ud83d\ude00")", 0x02, Text("\xF0\x9F\x98\x80")},
    ValueCase{R"("a\u0000b")", 0x02, Text(std::string("a\0b", 3))},
    ValueCase{"\"na\xC3\xAFve \xE4\xB8\xAD\"", 0x02, Text("na\xC3\xAFve \xE4\xB8\xAD")}));

// A whole number takes the smallest type that holds it: 2147483647 is the last Int32, 2147483648
// becomes Int64, and 9223372036854775808, one past Int64, becomes a double. A point or an exponent
// makes a double even of a whole value, as in 3.0 and 1E3. Constructors and wrappers fix the type
// instead, so NumberLong(5) stays Int64. Decimal(15, -1) is 15 times 10 to the power -1, or 1.5.
INSTANTIATE_TEST_SUITE_P(Numbers, ShellJsonValueTest, testing::Values(
    ValueCase{"12", 0x10, Int32(12)},
    ValueCase{"+7", 0x10, Int32(7)},
    ValueCase{"-2147483648", 0x10, Int32(INT32_MIN)},
    ValueCase{"2147483648", 0x12, Int64(2147483648LL)},
    ValueCase{"-9223372036854775808", 0x12, Int64(INT64_MIN)},
    ValueCase{"9223372036854775808", 0x01, Double(9223372036854775808.0)},
    ValueCase{"1.5", 0x01, Double(1.5)},
    ValueCase{"3.0", 0x01, Double(3.0)},
    ValueCase{".5", 0x01, Double(0.5)},
    ValueCase{"-0.25e2", 0x01, Double(-25.0)},
    ValueCase{"1E3", 0x01, Double(1000.0)},
    ValueCase{"-0.0", 0x01, Double(-0.0)},
    ValueCase{"Infinity", 0x01, Double(std::numeric_limits<double>::infinity())},
    ValueCase{"-Infinity", 0x01, Double(-std::numeric_limits<double>::infinity())},
    ValueCase{"NumberInt(5)", 0x10, Int32(5)},
    ValueCase{"NumberInt(\"-7\")", 0x10, Int32(-7)},
    ValueCase{"NumberLong(5)", 0x12, Int64(5)},
    ValueCase{"NumberLong('9223372036854775807')", 0x12, Int64(INT64_MAX)},
    ValueCase{"new NumberLong(-3)", 0x12, Int64(-3)},
    ValueCase{"NumberDecimal(\"1.5\")", 0x13, Decimal(15, -1)},
    ValueCase{"NumberDecimal(2)", 0x13, Decimal(2, 0)},
    ValueCase{"{\"$numberInt\": \"5\"}", 0x10, Int32(5)},
    ValueCase{"{\"$numberLong\": \"5\"}", 0x12, Int64(5)},
    ValueCase{"{\"$numberDouble\": \"1.5\"}", 0x01, Double(1.5)},
    ValueCase{"{\"$numberDouble\": \"-Infinity\"}", 0x01, Double(-std::numeric_limits<double>::infinity())},
    ValueCase{"{\"$numberDecimal\": \"1.5\"}", 0x13, Decimal(15, -1)}));

// An offset is taken off to reach UTC: +01:00 gives a moment 3,600,000 ms earlier, -14:00 one that
// is 50,400,000 ms later. A date without a time is midnight UTC. Date(2021, 3, 4) counts months
// from 1, unlike JavaScript, so 3 is March; a single number is milliseconds and may use the full
// 64-bit range, negatives included.
INSTANTIATE_TEST_SUITE_P(Dates, ShellJsonValueTest, testing::Values(
    ValueCase{R"(ISODate("2021-03-04T05:06:07.123Z"))", 0x09, Int64(kMarch4At050607123)},
    ValueCase{R"(ISODate("2021-03-04T05:06:07.123+01:00"))", 0x09, Int64(kMarch4At050607123 - 3'600'000)},
    ValueCase{R"(ISODate("2021-03-04"))", 0x09, Int64(kMarch4)},
    ValueCase{R"(ISODate('2021-03-04'))", 0x09, Int64(kMarch4)},
    ValueCase{R"(new Date("2021-03-04T05:06:07.123Z"))", 0x09, Int64(kMarch4At050607123)},
    ValueCase{"new ISODate(\"2021-03-04\")", 0x09, Int64(kMarch4)},
    ValueCase{"Date(2021, 3, 4)", 0x09, Int64(kMarch4)},
    ValueCase{"new Date(1614834367123)", 0x09, Int64(kMarch4At050607123)},
    ValueCase{"Date(-1)", 0x09, Int64(-1)},
    ValueCase{"Date(-9223372036854775808)", 0x09, Int64(INT64_MIN)},
    ValueCase{"Date(9223372036854775807)", 0x09, Int64(INT64_MAX)},
    ValueCase{R"(ISODate("2021-03-04T05:06:07.123-14:00"))", 0x09, Int64(kMarch4At050607123 + 14 * 3'600'000LL)},
    ValueCase{R"({"$date": "2021-03-04T05:06:07.123Z"})", 0x09, Int64(kMarch4At050607123)},
    ValueCase{R"({"$date": 1614834367123})", 0x09, Int64(kMarch4At050607123)},
    ValueCase{R"({"$date": {"$numberLong": "1614834367123"}})", 0x09, Int64(kMarch4At050607123)}));

// AQID is base64 for the bytes 01 02 03. Subtype 2 repeats the length inside the data, hence an
// outer length of 7, which is 4 for the inner length plus 3 bytes. The subtype is decimal in
// BinData and HexData but hexadecimal text in $binary, so "80" there is the same 128.
INSTANTIATE_TEST_SUITE_P(Identifiers, ShellJsonValueTest, testing::Values(
    ValueCase{R"(ObjectId("5f1a2b3c4d5e6f7081920a1b"))", 0x07, kOid},
    ValueCase{R"(ObjectId('5F1A2B3C4D5E6F7081920A1B'))", 0x07, kOid},
    ValueCase{R"({"$oid": "5f1a2b3c4d5e6f7081920a1b"})", 0x07, kOid},
    ValueCase{R"(BinData(0, "AQID"))", 0x05, Binary(0, "\x01\x02\x03")},
    ValueCase{R"(BinData(2, "AQID"))", 0x05, Int32(7) + '\x02' + Int32(3) + "\x01\x02\x03"},
    ValueCase{R"(HexData(128, "0a0B"))", 0x05, Binary(128, "\x0a\x0b")},
    ValueCase{R"(UUID("01234567-89ab-cdef-0123-456789abcdef"))", 0x05, Binary(4, kUuid)},
    ValueCase{R"(UUID("0123456789ABCDEF0123456789ABCDEF"))", 0x05, Binary(4, kUuid)},
    ValueCase{R"({"$binary": {"base64": "AQID", "subType": "80"}})", 0x05, Binary(128, "\x01\x02\x03")},
    ValueCase{R"({"$binary": "AQID", "$type": "0"})", 0x05, Binary(0, "\x01\x02\x03")},
    ValueCase{R"({"$uuid": "01234567-89ab-cdef-0123-456789abcdef"})", 0x05, Binary(4, kUuid)}));

// A timestamp is written seconds first but stored with the increment first. Code with scope starts
// with its total size: 4 for that number, 8 for the text f() with its length and NUL, 12 for the
// scope document. Regular expressions are two NUL-terminated strings, and the pattern keeps its
// backslash in a\/b. The raw strings containing f() use the delimiter j because )" would end them
// early. A wrapper key counts only with a fitting value and no stray keys, so {"$oid": 5} stays a
// document.
INSTANTIATE_TEST_SUITE_P(Others, ShellJsonValueTest, testing::Values(
    ValueCase{"true", 0x08, "\x01"},
    ValueCase{"false", 0x08, std::string(1, '\0')},
    ValueCase{"null", 0x0A, ""},
    ValueCase{"undefined", 0x06, ""},
    ValueCase{"MinKey", static_cast<char>(0xFF), ""},
    ValueCase{"MinKey()", static_cast<char>(0xFF), ""},
    ValueCase{"MaxKey", 0x7F, ""},
    ValueCase{"Timestamp(1614834367, 3)", 0x11, Int32(3) + Int32(1614834367)},
    ValueCase{"/ab+c/i", 0x0B, CString("ab+c") + CString("i")},
    ValueCase{R"(/a\/b/xmi)", 0x0B, CString(R"(a\/b)") + CString("imx")},
    ValueCase{"{}", 0x03, Document("")},
    ValueCase{"[]", 0x04, Document("")},
    ValueCase{"[1, 'x', [true],]", 0x04,
              Document(Element(0x10, "0", Int32(1)) + Element(0x02, "1", Text("x")) +
                       Element(0x04, "2", Document(Element(0x08, "0", "\x01"))))},
    ValueCase{"{a: {b: null}}", 0x03, Document(Element(0x03, "a", Document(Element(0x0A, "b", ""))))},
    ValueCase{R"({"$timestamp": {"t": 1614834367, "i": 3}})", 0x11, Int32(3) + Int32(1614834367)},
    ValueCase{R"({"$regularExpression": {"pattern": "a/b", "options": "i"}})", 0x0B, CString("a/b") + CString("i")},
    ValueCase{R"({"$minKey": 1})", static_cast<char>(0xFF), ""},
    ValueCase{R"({"$maxKey": 1})", 0x7F, ""},
    ValueCase{R"({"$undefined": true})", 0x06, ""},
    ValueCase{R"({"$symbol": "sym"})", 0x0E, Text("sym")},
    // A symbol carries its length, as a text does, so a NUL in it is kept whole.
    ValueCase{R"({"$symbol": "a\u0000b"})", 0x0E, Text(std::string("a\0b", 3))},
    ValueCase{R"j({"$code": "f()"})j", 0x0D, Text("f()")},
    ValueCase{R"j({"$code": "f()", "$scope": {"x": 1}})j", 0x0F,
              Int32(4 + 8 + 12) + Text("f()") + Document(Element(0x10, "x", Int32(1)))},
    ValueCase{R"({"$dbPointer": {"$ref": "orders", "$id": {"$oid": "5f1a2b3c4d5e6f7081920a1b"}}})", 0x0C,
              Text("orders") + kOid},
    // Objects that only look like wrappers stay documents.
    ValueCase{R"({"$gt": 5})", 0x03, Document(Element(0x10, "$gt", Int32(5)))},
    ValueCase{R"({"$oid": 5})", 0x03, Document(Element(0x10, "$oid", Int32(5)))},
    ValueCase{R"({"$date": "2021-03-04", "x": 1})", 0x03,
              Document(Element(0x02, "$date", Text("2021-03-04")) + Element(0x10, "x", Int32(1)))}));

// BSON wants regular expression options in alphabetical order, so smii is stored as ims. The slash
// form and the $regularExpression wrapper must both arrive at the same normal form.
TEST(ShellJsonReaderTest, RegexFlagsAreSortedAndKeptOnce) {
    EXPECT_EQ(TBsonDocument::FromJson("{v: /x/smii}"), OneItem(0x0B, CString("x") + CString("ims")));
    EXPECT_EQ(TBsonDocument::FromJson("{v: /x/xusmli}"), OneItem(0x0B, CString("x") + CString("ilmsux")));
    EXPECT_EQ(TBsonDocument::FromJson(R"({v: {"$regularExpression": {"pattern": "x", "options": "xmim"}}})"),
              OneItem(0x0B, CString("x") + CString("imx")));
}

TEST(ShellJsonReaderTest, ReadsKeysInEveryFormInDocumentOrder) {
    // Bare keys may start with a digit or $, contain dots and use letters outside ASCII; quotes
    // are needed for a blank, as in 'q k'. The dotted a.b stays one key and is not split into
    // nested documents. The comma before the closing brace adds no key.
    const TBsonDocument document = TBsonDocument::FromJson(
        "{ $set: 1, _id: 2, a.b: 3, 'q k': 4, \"d\\\"\": 5, 9x: 6, \xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87: 7, z: 8, }");
    const std::vector<std::string> expected = {"$set", "_id", "a.b", "q k", "d\"", "9x", "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", "z"};
    EXPECT_EQ(document.Keys(), expected);
}

// BSON allows a repeated key, so both elements must survive in their order; collecting the keys in
// a map on the way would lose one.
TEST(ShellJsonReaderTest, KeepsDuplicateKeysAsWritten) {
    EXPECT_EQ(TBsonDocument::FromJson("{a: 1, a: 2}"),
              ToDocument(Document(Element(0x10, "a", Int32(1)) + Element(0x10, "a", Int32(2)))));
}

// The three bytes EF BB BF before the brace are a UTF-8 byte order mark and are skipped. Blanks
// may also follow the closing brace, where other text is an error.
TEST(ShellJsonReaderTest, AcceptsBlanksByteOrderMarkAndEmptyDocuments) {
    EXPECT_TRUE(TBsonDocument::FromJson("{}").IsEmpty());
    EXPECT_TRUE(TBsonDocument::FromJson(" \t\r\n{ \n }\n ").IsEmpty());
    EXPECT_EQ(TBsonDocument::FromJson("\xEF\xBB\xBF{a:1}"), ToDocument(Document(Element(0x10, "a", Int32(1)))));
    EXPECT_EQ(TBsonDocument::FromJson("{\n  a :\t[ 1 ,\r\n 2 ] }"),
              ToDocument(Document(Element(0x04, "a", Document(Element(0x10, "0", Int32(1)) + Element(0x10, "1", Int32(2)))))));
}

TEST(ShellJsonReaderTest, ObjectIdWithoutArgumentIsANewOne) {
    // Two ids in one document, one with new and one without, so that both spellings are covered
    // and the ids can be compared with each other.
    const TBsonDocument document = TBsonDocument::FromJson("{a: ObjectId(), b: new ObjectId()}");
    EXPECT_EQ(document.TypeOf("a"), TBsonType::ObjectId);
    EXPECT_EQ(document.TypeOf("b"), TBsonType::ObjectId);
    // The view borrows the bytes of document, which therefore has to be a named variable that
    // outlives it. After the 4 length bytes comes a type byte and "a\0", so the first id starts at
    // 7 and the second at 7 + 12 + 3 = 22.
    const std::string_view bytes = document.Bytes();
    // Both ids are 12 bytes after their keys "a\0" and "b\0"; a fresh id differs from the one before it.
    EXPECT_NE(bytes.substr(4 + 3, 12), bytes.substr(4 + 3 + 12 + 3, 12));
}

struct ErrorCase {
    // A std::string rather than a C string, because one case has a raw NUL in the middle and is
    // built with its length of 10.
    std::string json;
    // Counted from 1, and advanced by a line feed in the text.
    std::size_t line;
    // Counted from 1 in characters, not bytes. After a key of two Cyrillic letters the word x is
    // at column 8 but at offset 9, because those letters take two bytes each.
    std::size_t column;
    // Counted from 0 in bytes. A text that ends too soon is reported at its length, so "{a: 1"
    // gives 5.
    std::size_t offset;
    // A part of the message is enough, so a case can leave out wording it does not want to fix.
    std::string problem;
};

// Shows the offending JSON in GoogleTest's output, as its counterpart for ValueCase does.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.json; }

class ShellJsonErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ShellJsonErrorTest, NamesThePosition) {
    const ErrorCase& c = GetParam();
    try {
        // The result is dropped since only the exception counts. One of another type is not caught
        // below, and GoogleTest then reports the test as failed.
        TBsonDocument::FromJson(c.json);
        FAIL() << "no error for " << c.json;
    } catch (const EJsonError& error) {
        EXPECT_EQ(error.Line(), c.line);
        EXPECT_EQ(error.Column(), c.column);
        EXPECT_EQ(error.Offset(), c.offset);
        const std::string prefix = "JSON error at line " + std::to_string(c.line) + ", column " +
                                   std::to_string(c.column) + " (offset " + std::to_string(c.offset) + "): ";
        EXPECT_EQ(std::string(error.what()).substr(0, prefix.size()), prefix);
        // The problem is searched for anywhere in the message; the full message is printed if it
        // is not found.
        EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
    }
}

// Errors point to where the expected token should have been. In the two-line case the first line
// and its line feed take 7 bytes, so the brace in place of a value is at offset 12, column 6. In
// the nesting case the brackets start at offset 4, so the 101st, at 4 + 100 = 104, is the one
// refused.
INSTANTIATE_TEST_SUITE_P(Grammar, ShellJsonErrorTest, testing::Values(
    ErrorCase{"", 1, 1, 0, "expected '{' at the start of a document"},
    ErrorCase{"[1]", 1, 1, 0, "expected '{' at the start of a document"},
    ErrorCase{"{a 1}", 1, 4, 3, "expected ':' after the key"},
    ErrorCase{"{a: 1,\n  b: }", 2, 6, 12, "expected a value"},
    ErrorCase{"{a: 1 b: 2}", 1, 7, 6, "expected ',' or '}' after a value"},
    ErrorCase{"{a: [1 2]}", 1, 8, 7, "expected ',' or ']' after an array item"},
    ErrorCase{"{a: 1} x", 1, 8, 7, "unexpected text after the end of the document"},
    ErrorCase{"{a: 1", 1, 6, 5, "expected ',' or '}' after a value"},
    ErrorCase{"{: 1}", 1, 2, 1, "expected a key"},
    ErrorCase{"{\"a\\u0000b\": 1}", 1, 2, 1, "A key cannot hold a NUL character"},
    ErrorCase{"{\"\xD0\xBA\xD0\xBB\": x}", 1, 8, 9, "unknown word 'x'"},
    ErrorCase{"{a:\n\n   foo}", 3, 4, 8, "unknown word 'foo'"},
    ErrorCase{"{a: Date}", 1, 9, 8, "expected '(' after Date"},
    ErrorCase{"{a: NumberInt(x)}", 1, 15, 14, "expected a text or a number as argument"},
    ErrorCase{"{a: new 5}", 1, 9, 8, "expected a constructor after 'new'"},
    ErrorCase{"{a: " + std::string(101, '[') + std::string(101, ']') + "}", 1, 105, 104,
              "nested deeper than 100 levels"}));

INSTANTIATE_TEST_SUITE_P(Texts, ShellJsonErrorTest, testing::Values(
    ErrorCase{"{a: \"abc", 1, 5, 4, "unterminated text"},
    ErrorCase{"{a: \"x\\q\"}", 1, 7, 6, "unknown escape sequence"},
    ErrorCase{"{a: \"\\u12\"}", 1, 8, 7, "expected four hexadecimal digits after \\u"},
    ErrorCase{"{a: \"\\ud800\"}", 1, 6, 5, "high surrogate without a low one"},
    ErrorCase{"{a: \"\\ud800\\u0041\"}", 1, 6, 5, "high surrogate without a low one"},
    ErrorCase{"{a: \"\\udc00\"}", 1, 6, 5, "low surrogate without a high one"},
    ErrorCase{"{a: \"line\nbreak\"}", 1, 10, 9, "control character in text"}));

// A literal beyond the double range is refused, not turned into infinity, which has to be written
// as the word. The constructors do not widen either: 2147483648 alone becomes Int64, but in
// NumberInt it is an error. Bad arguments are reported at the start of the constructor or wrapper,
// not at the argument.
INSTANTIATE_TEST_SUITE_P(Numbers, ShellJsonErrorTest, testing::Values(
    ErrorCase{"{a: 1e}", 1, 7, 6, "expected the digits of an exponent"},
    ErrorCase{"{a: 1e999}", 1, 5, 4, "number out of range"},
    ErrorCase{"{a: -}", 1, 5, 4, "expected a number"},
    ErrorCase{"{a: NumberInt(2147483648)}", 1, 5, 4, "NumberInt '2147483648' is not a 32-bit integer"},
    ErrorCase{"{a: NumberLong(1.5)}", 1, 5, 4, "NumberLong '1.5' is not a 64-bit integer"},
    ErrorCase{"{a: NumberLong()}", 1, 5, 4, "NumberLong takes one integer"},
    ErrorCase{"{a: NumberDecimal(\"x\")}", 1, 5, 4, "NumberDecimal 'x' is not a Decimal128 number"},
    ErrorCase{"{a: {\"$numberLong\": \"x\"}}", 1, 5, 4, "$numberLong: 'x' is not a 64-bit integer"}));

// Once a wrapper's value has the right kind, its content has to be valid: {"$oid": "zz"} is an
// error, where {"$oid": 5} is an ordinary document. Its position is the wrapper's opening brace,
// offset 10 in that case. For /x/ig the position is the first option letter, although g is the one
// named. The month 13 case fixes only the start of the message.
INSTANTIATE_TEST_SUITE_P(Constructors, ShellJsonErrorTest, testing::Values(
    ErrorCase{"{a: ISODate(\"yesterday\")}", 1, 5, 4, "ISODate 'yesterday' is not an ISO date"},
    ErrorCase{"{a: ISODate(2021)}", 1, 5, 4, "ISODate takes one date text"},
    ErrorCase{"{a: Date(2021, 13, 1)}", 1, 5, 4, "Date "},
    ErrorCase{"{a: Date(2021, 3)}", 1, 5, 4, "Date takes a date text, milliseconds, or year, month (1 to 12) and day"},
    ErrorCase{"{a: ObjectId(\"xyz\")}", 1, 5, 4, "ObjectId 'xyz' is not an ObjectId of 24 hexadecimal digits"},
    ErrorCase{"{a: Timestamp(1)}", 1, 5, 4, "Timestamp takes seconds and an increment"},
    ErrorCase{"{a: Timestamp(-1, 0)}", 1, 5, 4, "Timestamp '-1' is not a 32-bit unsigned integer"},
    ErrorCase{"{a: BinData(0, \"!!!!\")}", 1, 5, 4, "BinData '!!!!' is not base64"},
    ErrorCase{"{a: BinData(256, \"\")}", 1, 5, 4, "BinData '256' is not a binary subtype (0 to 255)"},
    ErrorCase{"{a: HexData(0, \"abc\")}", 1, 5, 4, "HexData 'abc' is not hexadecimal"},
    ErrorCase{"{a: UUID(\"123\")}", 1, 5, 4, "UUID '123' is not a UUID of 32 hexadecimal digits"},
    ErrorCase{"{x: 1, a: {\"$oid\": \"zz\"}}", 1, 11, 10, "$oid: 'zz' is not an ObjectId"},
    ErrorCase{"{a: {\"$date\": \"soon\"}}", 1, 5, 4, "$date: 'soon' is not an ISO date"},
    ErrorCase{"{a: /abc}", 1, 5, 4, "unterminated regular expression"},
    ErrorCase{"{a: //}", 1, 5, 4, "empty regular expression"},
    // libbson would drop these letters without a word.
    ErrorCase{"{a: /x/ig}", 1, 8, 7, "'g' is not a regular expression option (i, l, m, s, u or x)"},
    ErrorCase{R"({a: {"$regularExpression": {"pattern": "x", "options": "i-m"}}})", 1, 5, 4,
              "$regularExpression: '-' is not a regular expression option (i, l, m, s, u or x)"}));

// Oversized numbers in dates must be reported and not wrap round to a plausible value.
// 9223372036854775808 is one past the 64-bit maximum: as a plain number it turns into a double,
// but as milliseconds it is refused. An offset of -14:30 is over the limit that -14:00 just meets.
// After new the position is that of Date itself, offset 8, and in the nested wrapper it is the
// inner brace at 14.
INSTANTIATE_TEST_SUITE_P(DateNumbers, ShellJsonErrorTest, testing::Values(
    ErrorCase{"{a: ISODate(\"2020-01-01T00:00:00+992147483647\")}", 1, 5, 4,
              "ISODate '2020-01-01T00:00:00+992147483647' is not an ISO date (the offset '+992147483647' is not Z, "
              "+hh:mm, +hhmm or +hh (or the same with -))"},
    ErrorCase{"{a: new Date(\"2020-01-01T00:00:00+99:999999\")}", 1, 9, 8,
              "Date '2020-01-01T00:00:00+99:999999' is not an ISO date (the offset '+99:999999' is not Z"},
    ErrorCase{"{a: ISODate(\"2020-01-01T00:00:00-14:30\")}", 1, 5, 4,
              "(the offset '-14:30' is more than 14 hours from UTC)"},
    ErrorCase{"{a: {\"$date\": \"2020-01-01T00:00:00+01:75\"}}", 1, 5, 4,
              "$date: '2020-01-01T00:00:00+01:75' is not an ISO date (the offset '+01:75' has more than 59 minutes)"},
    ErrorCase{"{a: ISODate(\"99999999999-01-01\")}", 1, 5, 4, "(the date is not written as yyyy-mm-dd)"},
    ErrorCase{"{a: Date(9223372036854775808)}", 1, 5, 4, "Date '9223372036854775808' is not a number of milliseconds"},
    ErrorCase{"{a: Date(-9223372036854775809)}", 1, 5, 4, "Date '-9223372036854775809' is not a number of milliseconds"},
    ErrorCase{"{a: Date(99999999999, 1, 1)}", 1, 5, 4, "Date '99999999999' is not a valid integer value"},
    ErrorCase{"{a: {\"$date\": {\"$numberLong\": \"9223372036854775808\"}}}", 1, 15, 14,
              "$numberLong: '9223372036854775808' is not a 64-bit integer"}));

// libbson takes code, collection names, regular expressions and keys as C
// strings, so a NUL in any of them is refused rather than cut.
INSTANTIATE_TEST_SUITE_P(Nul, ShellJsonErrorTest, testing::Values(
    ErrorCase{std::string("{a: /x\0y/}", 10), 1, 5, 4, "): A regular expression pattern cannot hold a NUL character"},
    ErrorCase{R"({a: {"$regularExpression": {"pattern": "x\u0000y", "options": "i"}}})", 1, 5, 4,
              "$regularExpression: A regular expression pattern cannot hold a NUL character"},
    ErrorCase{R"({a: {"$regularExpression": {"pattern": "x", "options": "i\u0000m"}}})", 1, 5, 4,
              "$regularExpression: Regular expression options cannot hold a NUL character"},
    ErrorCase{R"j({a: {"$code": "f()\u0000g()"}})j", 1, 5, 4, "$code: Code cannot hold a NUL character"},
    ErrorCase{R"({a: {"$code": "\u0000", "$scope": {}}})", 1, 5, 4, "$code: Code cannot hold a NUL character"},
    ErrorCase{R"({a: {"$dbPointer": {"$ref": "ord\u0000ers", "$id": {"$oid": "5f1a2b3c4d5e6f7081920a1b"}}}})", 1, 5, 4,
              "$dbPointer: A collection name ($ref) cannot hold a NUL character"},
    ErrorCase{R"({a: {"b\u0000": 1}})", 1, 6, 5, "A key cannot hold a NUL character"},
    ErrorCase{R"({a: [{'\u0000': 1}]})", 1, 7, 6, "A key cannot hold a NUL character"},
    ErrorCase{R"({a: {"$x\u0000": 1}})", 1, 6, 5, "A key cannot hold a NUL character"},
    ErrorCase{R"j({a: {"$code": "f()", "$scope": {"x\u0000": 1}}})j", 1, 33, 32, "A key cannot hold a NUL character"}));

}  // namespace
}  // namespace stilbrook
