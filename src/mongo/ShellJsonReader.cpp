// TShellJsonReader: the JSON grammar and its shell relaxations.

#include "mongo/ShellJsonReader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include "mongo/BsonAccess.h"
#include "mongo/JsonError.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

// As deep as a MongoDB server nests documents; also keeps the recursion
// far from the end of the stack.
constexpr int kMaxDepth = 100;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsWordStart(char c) { return IsLetter(c) || c == '_' || c == '$'; }

bool IsWordChar(char c) { return IsWordStart(c) || IsDigit(c); }

// A bare key may also hold dots and the bytes of non-ASCII UTF-8 letters. Without the cast, a
// signed char of 0x80 or more would be negative and fail the comparison.
bool IsKeyChar(char c) { return IsWordChar(c) || c == '.' || static_cast<unsigned char>(c) >= 0x80; }

// libbson takes lengths as int. A larger size is capped at INT_MAX, because a plain cast could
// turn it negative, and libbson reads -1 as "measure up to the NUL".
int Length(std::string_view text) { return static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)); }

// Writes one to four bytes, by the size of the code point: U+20AC becomes E2 82 AC. There is no
// check for surrogates or for values past U+10FFFF; ReadEscape rules out both before it calls.
void AppendUtf8(std::string& text, unsigned codePoint) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// std::from_chars takes a minus but no plus, so a leading plus is dropped first. The whole text
// must be used up, and a number too large for a double, such as 1e400, gives false.
bool ParseDouble(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// False on overflow as well as on stray characters; ReadNumber relies on this to fall back to a
// double.
bool ParseInteger(std::string_view text, std::int64_t& value) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

// Position and depth start afresh here, so a read that ended in an exception leaves nothing behind
// for the next one. A leading UTF-8 byte order mark is skipped, and after the closing brace only
// blanks may follow.
TBsonDocument TShellJsonReader::Read() {
    pos_ = text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    depth_ = 0;
    SkipBlanks();
    Expect('{', "expected '{' at the start of a document");
    TBsonDocument document;
    SkipBlanks();
    if (AtChar('}')) {
        ++pos_;
    } else {
        ReadMembers(TBsonAccess::Raw(document), ReadKey());
    }
    SkipBlanks();
    if (pos_ < text_.size()) {
        Fail("unexpected text after the end of the document");
    }
    return document;
}

// Called with the first key read; consumes up to and including the '}'.
void TShellJsonReader::ReadMembers(bson_t* target, std::string key) {
    for (;;) {
        SkipBlanks();
        Expect(':', "expected ':' after the key");
        ReadValue(target, key);
        SkipBlanks();
        if (AtChar('}')) {
            ++pos_;
            return;
        }
        Expect(',', "expected ',' or '}' after a value");
        SkipBlanks();
        // A comma before the closing brace is allowed, so {a: 1,} has one member. {,} is still
        // refused, since the first key is read before this loop starts.
        if (AtChar('}')) {
            ++pos_;
            return;
        }
        key = ReadKey();
    }
}

void TShellJsonReader::ReadValue(bson_t* target, std::string_view key) {
    SkipBlanks();
    // The end of the text reads as NUL, which matches no branch and so ends in "expected a value".
    const char c = pos_ < text_.size() ? text_[pos_] : '\0';
    if (c == '{') {
        ReadObject(target, key);
    } else if (c == '[') {
        ReadArray(target, key);
    } else if (c == '"' || c == '\'') {
        const std::string value = ReadString();
        Check(bson_append_utf8(target, key.data(), Length(key), value.data(), Length(value)));
    } else if (IsDigit(c) || c == '-' || c == '+' || c == '.') {
        ReadNumber(target, key);
    } else if (c == '/') {
        ReadRegex(target, key);
    } else if (IsWordStart(c)) {
        ReadWord(target, key);
    } else {
        Fail("expected a value");
    }
}

// An object whose first key is an extended JSON marker ("$oid", "$date", ...)
// is read aside and turned into the value it stands for; any other object is
// written straight into its parent.
void TShellJsonReader::ReadObject(bson_t* target, std::string_view key) {
    const std::size_t at = pos_;
    Enter();
    ++pos_;
    SkipBlanks();
    if (AtChar('}')) {
        ++pos_;
        bson_t child;
        Check(bson_append_document_begin(target, key.data(), Length(key), &child));
        Check(bson_append_document_end(target, &child));
    } else if (std::string first = ReadKey(); first.starts_with('$')) {
        TBsonDocument wrapper;
        ReadMembers(TBsonAccess::Raw(wrapper), std::move(first));
        // When AppendExtended answers false, the object is kept as an ordinary document, with its
        // "$" keys as they are.
        if (!AppendExtended(target, key, wrapper, at)) {
            Check(bson_append_document(target, key.data(), Length(key), TBsonAccess::Raw(wrapper)));
        }
    } else {
        bson_t child;
        Check(bson_append_document_begin(target, key.data(), Length(key), &child));
        ReadMembers(&child, std::move(first));
        Check(bson_append_document_end(target, &child));
    }
    // An exception skips this step, which does no harm because Read sets the depth back to 0.
    --depth_;
}

// BSON stores an array as a document with the keys "0", "1", "2" and so on, so each item goes
// through ReadValue under its index. A trailing comma adds no item: in [1,] the loop condition
// sees the bracket. [,] fails in ReadValue, as does an array that the text ends in after a comma.
void TShellJsonReader::ReadArray(bson_t* target, std::string_view key) {
    Enter();
    ++pos_;
    bson_t child;
    Check(bson_append_array_begin(target, key.data(), Length(key), &child));
    SkipBlanks();
    for (std::uint32_t index = 0; !AtChar(']'); ++index) {
        char buffer[16];
        const char* indexKey = nullptr;
        // For small numbers libbson points indexKey at a constant string of its own and leaves the
        // buffer untouched, so the key must be taken from indexKey and not from the buffer.
        const std::size_t indexLength = bson_uint32_to_string(index, &indexKey, buffer, sizeof buffer);
        ReadValue(&child, std::string_view(indexKey, indexLength));
        SkipBlanks();
        if (AtChar(']')) {
            break;
        }
        Expect(',', "expected ',' or ']' after an array item");
        SkipBlanks();
    }
    ++pos_;
    Check(bson_append_array_end(target, &child));
    --depth_;
}

// Integers keep their integral type (int32 when they fit, else int64);
// beyond 64 bits, or with a fraction or an exponent, a double.
void TShellJsonReader::ReadNumber(bson_t* target, std::string_view key) {
    const std::size_t at = pos_;
    const std::string_view number = ReadNumberText();
    double real = 0;
    // Infinity is settled first, because its text has none of ".eE" and would otherwise be tried
    // as an integer.
    if (number.ends_with("Infinity")) {
        real = number.front() == '-' ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    } else if (std::int64_t integer = 0;
               number.find_first_of(".eE") == std::string_view::npos && ParseInteger(number, integer)) {
        // 2147483647 is stored as int32 and 2147483648 as int64. 9223372036854775808 no longer
        // parses as an integer and goes on to ParseDouble, while 1.0 and 1e3 never get here.
        Check(integer >= INT32_MIN && integer <= INT32_MAX
                  ? bson_append_int32(target, key.data(), Length(key), static_cast<std::int32_t>(integer))
                  : bson_append_int64(target, key.data(), Length(key), integer));
        return;
    } else if (!ParseDouble(number, real)) {
        FailAt(at, "number out of range");
    }
    Check(bson_append_double(target, key.data(), Length(key), real));
}

// The pattern is kept as written, escapes included, as the shell keeps it;
// it ends at the first slash that no backslash escapes.
void TShellJsonReader::ReadRegex(bson_t* target, std::string_view key) {
    const std::size_t at = pos_++;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '/' && text_[pos_] != '\n') {
        // A backslash takes the next character with it, so in /a\/b/i the pattern is a\/b. Before
        // a line break it steps over itself alone, so that the loop still stops there and the
        // expression counts as unterminated.
        pos_ += text_[pos_] == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] != '\n' ? 2 : 1;
    }
    if (!AtChar('/')) {
        FailAt(at, "unterminated regular expression");
    }
    // The length uses the position of the closing slash, and the same expression then steps past
    // it to the flags.
    const std::string_view pattern = text_.substr(start, pos_++ - start);
    if (pattern.empty()) {
        FailAt(at, "empty regular expression");
    }
    // BSON keeps the pattern as a NUL-terminated string, so a NUL inside would cut it short.
    if (pattern.find('\0') != std::string_view::npos) {
        FailAt(at, "A regular expression pattern cannot hold a NUL character");
    }
    const std::size_t flagsAt = pos_;
    while (pos_ < text_.size() && IsLetter(text_[pos_])) {
        ++pos_;
    }
    std::string flags;
    try {
        flags = BsonRegexOptions(text_.substr(flagsAt, pos_ - flagsAt));
    } catch (const EStilbrook& error) {
        // The error is raised again with the place of the flags, which BsonRegexOptions isn't
        // given.
        FailAt(flagsAt, error.what());
    }
    Check(bson_append_regex_w_len(target, key.data(), Length(key), pattern.data(), Length(pattern), flags.c_str()));
}

// Handles the bare words that stand for a value by themselves; every other word is taken as the
// name of a constructor. Infinity arrives here only without a sign, since ReadValue sends a signed
// one to ReadNumber.
void TShellJsonReader::ReadWord(bson_t* target, std::string_view key) {
    const std::size_t at = pos_;
    const std::string_view word = ReadIdentifier();
    const int length = Length(key);
    if (word == "true" || word == "false") {
        Check(bson_append_bool(target, key.data(), length, word == "true"));
    } else if (word == "null") {
        Check(bson_append_null(target, key.data(), length));
    } else if (word == "undefined") {
        Check(bson_append_undefined(target, key.data(), length));
    } else if (word == "NaN" || word == "Infinity") {
        const double value = word == "NaN" ? std::numeric_limits<double>::quiet_NaN()
                                           : std::numeric_limits<double>::infinity();
        Check(bson_append_double(target, key.data(), length, value));
    } else if (word == "MinKey" || word == "MaxKey") {
        SkipBlanks();
        if (AtChar('(')) {  // the shell's MinKey() form
            ++pos_;
            SkipBlanks();
            Expect(')', "expected ')'");
        }
        Check(word == "MinKey" ? bson_append_minkey(target, key.data(), length)
                               : bson_append_maxkey(target, key.data(), length));
    } else if (word == "new") {
        SkipBlanks();
        const std::size_t nameAt = pos_;
        if (pos_ >= text_.size() || !IsWordStart(text_[pos_])) {
            Fail("expected a constructor after 'new'");
        }
        // The word "new" isn't passed on: ReadConstructor gets the name and its position just as
        // it does for a call without "new".
        ReadConstructor(target, key, ReadIdentifier(), nameAt);
    } else {
        ReadConstructor(target, key, word, at);
    }
}

std::string TShellJsonReader::ReadKey() {
    SkipBlanks();
    const std::size_t at = pos_;
    std::string key;
    if (AtChar('"') || AtChar('\'')) {
        key = ReadString();
    } else {
        while (pos_ < text_.size() && IsKeyChar(text_[pos_])) {
            ++pos_;
        }
        key = text_.substr(at, pos_ - at);
    }
    // An empty quoted key is valid and has moved the position past its quotes. Only when nothing
    // was consumed is there no key at all.
    if (key.empty() && pos_ == at) {
        Fail("expected a key");
    }
    if (key.find('\0') != std::string::npos) {
        FailAt(at, "A key cannot hold a NUL character");
    }
    return key;
}

// Must be called at the opening quote, and only the same quote closes the text: 'say "hi"' needs
// no escapes. Plain runs are copied whole and escapes decoded between them. The result may hold a
// NUL, which is why ReadValue appends it with its length.
std::string TShellJsonReader::ReadString() {
    const std::size_t at = pos_;
    const char quote = text_[pos_++];
    std::string text;
    for (;;) {
        const std::size_t start = pos_;
        // The cast keeps UTF-8 bytes of 0x80 and above from counting as control characters where
        // char is signed.
        while (pos_ < text_.size() && text_[pos_] != quote && text_[pos_] != '\\' &&
               static_cast<unsigned char>(text_[pos_]) >= 0x20) {
            ++pos_;
        }
        text.append(text_.substr(start, pos_ - start));
        if (pos_ >= text_.size()) {
            FailAt(at, "unterminated text");
        }
        if (text_[pos_] == quote) {
            ++pos_;
            return text;
        }
        if (text_[pos_] != '\\') {
            Fail("control character in text (write it as an escape such as \\n)");
        }
        ReadEscape(text);
    }
}

void TShellJsonReader::ReadEscape(std::string& text) {
    const std::size_t at = pos_++;
    const char c = pos_ < text_.size() ? text_[pos_++] : '\0';
    switch (c) {
        case '"': case '\'': case '\\': case '/': text += c; return;
        case 'b': text += '\b'; return;
        case 'f': text += '\f'; return;
        case 'n': text += '\n'; return;
        case 'r': text += '\r'; return;
        case 't': text += '\t'; return;
        case 'u': break;
        default: FailAt(at, "unknown escape sequence");
    }
    unsigned codePoint = ReadHex4();
    if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
        FailAt(at, "\\u escape of a low surrogate without a high one");
    }
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
        if (!text_.substr(pos_).starts_with("\\u")) {
            FailAt(at, "\\u escape of a high surrogate without a low one");
        }
        pos_ += 2;
        const unsigned low = ReadHex4();
        if (low < 0xDC00 || low > 0xDFFF) {
            FailAt(at, "\\u escape of a high surrogate without a low one");
        }
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(text, codePoint);
}

unsigned TShellJsonReader::ReadHex4() {
    unsigned value = 0;
    const char* end = text_.data() + std::min(pos_ + 4, text_.size());
    const auto result = std::from_chars(text_.data() + pos_, end, value, 16);
    // Fewer than four digits stop the parse early, so the end pointer must be compared too. Signs
    // and a "0x" prefix are refused by std::from_chars itself.
    if (result.ec != std::errc() || result.ptr != text_.data() + pos_ + 4) {
        Fail("expected four hexadecimal digits after \\u");
    }
    pos_ += 4;
    return value;
}

// Sign, digits, fraction, exponent, or a signed Infinity; whether the digits
// make a number in range is the caller's question.
std::string_view TShellJsonReader::ReadNumberText() {
    const std::size_t start = pos_;
    if (AtChar('-') || AtChar('+')) {
        ++pos_;
    }
    if (text_.substr(pos_).starts_with("Infinity")) {
        pos_ += 8;
        return text_.substr(start, pos_ - start);
    }
    std::size_t digits = 0;
    for (; pos_ < text_.size() && IsDigit(text_[pos_]); ++pos_, ++digits) {}
    if (AtChar('.')) {
        for (++pos_; pos_ < text_.size() && IsDigit(text_[pos_]); ++pos_, ++digits) {}
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // a lone sign fail.
    if (digits == 0) {
        FailAt(start, "expected a number");
    }
    if (AtChar('e') || AtChar('E')) {
        ++pos_;
        if (AtChar('-') || AtChar('+')) {
            ++pos_;
        }
        if (pos_ >= text_.size() || !IsDigit(text_[pos_])) {
            Fail("expected the digits of an exponent");
        }
        for (; pos_ < text_.size() && IsDigit(text_[pos_]); ++pos_) {}
    }
    return text_.substr(start, pos_ - start);
}

// Returns a view into the text, not a copy, and an empty one if no word character stands here;
// callers check the first character beforehand.
std::string_view TShellJsonReader::ReadIdentifier() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsWordChar(text_[pos_])) {
        ++pos_;
    }
    return text_.substr(start, pos_ - start);
}

// Only the four blanks of JSON are skipped. Comments are not: a slash where a value is due starts
// a regular expression.
void TShellJsonReader::SkipBlanks() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
        ++pos_;
    }
}

// Looks at the current character only, so blanks must be skipped before the call.
void TShellJsonReader::Expect(char c, std::string_view problem) {
    if (!AtChar(c)) {
        Fail(problem);
    }
    ++pos_;
}

// The 100th open level passes and the 101st throws. The outermost document isn't counted, as Read
// doesn't call this. Each caller lowers the depth again when its object or array is closed.
void TShellJsonReader::Enter() {
    if (++depth_ > kMaxDepth) {
        Fail("documents and arrays nested deeper than 100 levels");
    }
}

// libbson reports a failed append only by its return value; left unchecked, the value would be
// missing from the document without any error.
void TShellJsonReader::Check(bool appended) const {
    if (!appended) {
        Fail("the document would exceed the BSON size limit");
    }
}

void TShellJsonReader::FailAt(std::size_t offset, std::string_view problem) const {
    const std::string_view before = text_.substr(0, std::min(offset, text_.size()));
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    throw EJsonError(std::string(problem), line, 1 + Utf8Length(before.substr(lineStart)), offset);
}

}  // namespace stilbrook
