#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct _bson_t;  // libbson's document; reached only through TBsonAccess

namespace stilbrook {
class TObjectIdSource;
}

namespace stilbrook {

/// The BSON type of an item, numbered as BSON numbers them; `None` for a key
/// the document does not hold.
enum class TBsonType : std::uint8_t {
    None = 0x00,
    Double = 0x01,
    Utf8 = 0x02,
    Document = 0x03,
    Array = 0x04,
    Binary = 0x05,
    Undefined = 0x06,
    ObjectId = 0x07,
    Bool = 0x08,
    DateTime = 0x09,
    Null = 0x0A,
    Regex = 0x0B,
    DbPointer = 0x0C,
    Code = 0x0D,
    Symbol = 0x0E,
    CodeWithScope = 0x0F,
    Int32 = 0x10,
    Timestamp = 0x11,
    Int64 = 0x12,
    Decimal128 = 0x13,
    MaxKey = 0x7F,
    MinKey = 0xFF,
};

/// Owns one BSON document: the unit the MongoDB writer fills per row, the
/// query runner sends as filter and selector, and the client reads answers
/// into. Move-only; a moved-from document may only be assigned or destroyed.
///
/// Append* adds an item at the end without looking for the key (the writer's
/// fast path: no allocation beyond BSON's own buffer); Set* replaces every
/// item of that key in place of the first one, or appends when there is none.
/// Anything libbson refuses (a document past its size limit, a key holding
/// a NUL character) raises EStilbrook; a refused Set leaves the document as
/// it was.
class TBsonDocument {
public:
    TBsonDocument();
    ~TBsonDocument();
    TBsonDocument(TBsonDocument&& other) noexcept;
    TBsonDocument& operator=(TBsonDocument&& other) noexcept;
    TBsonDocument(const TBsonDocument&) = delete;
    TBsonDocument& operator=(const TBsonDocument&) = delete;

    /// A separate copy; copies are never made behind the caller's back.
    TBsonDocument Clone() const;

    /// Reads one JSON object in the shell's form (see TShellJsonReader);
    /// raises EJsonError.
    static TBsonDocument FromJson(std::string_view json);
    /// Checks the bytes as a whole BSON document; raises EStilbrook when
    /// they are not one.
    static TBsonDocument FromBytes(const std::uint8_t* data, std::size_t size);
    /// Reads a JSON object and sets each of its top-level items here, in its
    /// order. On a JSON error this document is left as it was.
    void MergeJson(std::string_view json);
    /// Sets each top-level item of `other` here, in its order.
    void Merge(const TBsonDocument& other);
    /// See TShellJsonWriter for the form.
    std::string ToJson(bool indented = true) const;

    /// Removes every item and keeps the buffer for the next row.
    void Clear();

    void AppendUtf8(std::string_view key, std::string_view value);
    void AppendInt32(std::string_view key, std::int32_t value);
    void AppendInt64(std::string_view key, std::int64_t value);
    void AppendDouble(std::string_view key, double value);
    void AppendBool(std::string_view key, bool value);
    /// Milliseconds since 1970-01-01 00:00:00 UTC.
    void AppendDateTime(std::string_view key, std::int64_t unixMilliseconds);
    void AppendNull(std::string_view key);
    /// "1.5", "-1E+3", "NaN", "Infinity"; other text raises EStilbrook.
    void AppendDecimal128FromString(std::string_view key, std::string_view text);
    /// Appends the decimal number `text` when Decimal128 holds it exactly (at
    /// most 34 significant digits); false, and nothing appended, otherwise.
    bool TryAppendDecimal128(std::string_view key, std::string_view text);
    void AppendObjectId(std::string_view key, std::span<const std::uint8_t, 12> bytes);
    /// A new ObjectId, made as libmongoc makes the "_id" it adds to a
    /// document that has none.
    void AppendNewObjectId(std::string_view key);
    /// The same from `source`'s context (see TObjectIdSource).
    void AppendNewObjectId(std::string_view key, const TObjectIdSource& source);
    /// 24 hexadecimal digits; other text raises EStilbrook.
    void AppendObjectIdFromHex(std::string_view key, std::string_view hex);
    void AppendBinary(std::string_view key, std::uint8_t subtype, std::span<const std::uint8_t> bytes);
    void AppendDocument(std::string_view key, const TBsonDocument& value);
    /// `value` holds the items under the keys "0", "1", ...
    void AppendArray(std::string_view key, const TBsonDocument& value);
    /// Appends every field of `fields`, each name behind `prefix`.
    void AppendFieldsOf(const TBsonDocument& fields, const std::string& prefix);

    void SetUtf8(std::string_view key, std::string_view value);
    void SetInt32(std::string_view key, std::int32_t value);
    void SetInt64(std::string_view key, std::int64_t value);
    void SetDouble(std::string_view key, double value);
    void SetBool(std::string_view key, bool value);
    void SetDateTime(std::string_view key, std::int64_t unixMilliseconds);
    void SetNull(std::string_view key);
    void SetDocument(std::string_view key, const TBsonDocument& value);
    void SetArray(std::string_view key, const TBsonDocument& value);
    /// Removes every item of `key`; false when there was none.
    bool Remove(std::string_view key);

    bool Has(std::string_view key) const;
    bool IsEmpty() const;
    std::size_t Count() const;
    /// Top-level keys in document order.
    std::vector<std::string> Keys() const;
    TBsonType TypeOf(std::string_view key) const;

    /// The getters read the first item of `key` and raise EStilbrook when it
    /// is missing or of another type than they accept.
    std::string GetString(std::string_view key) const;
    /// Accepts int32, int64 and double (cut toward zero; out of range raises).
    std::int64_t GetInt64(std::string_view key) const;
    /// Accepts double, int32 and int64.
    double GetDouble(std::string_view key) const;
    bool GetBool(std::string_view key) const;
    /// Milliseconds since 1970-01-01 00:00:00 UTC.
    std::int64_t GetDateTime(std::string_view key) const;
    TBsonDocument GetDocument(std::string_view key) const;
    TBsonDocument GetArray(std::string_view key) const;

    /// The document's BSON bytes, valid until the next change.
    std::string_view Bytes() const;

    friend bool operator==(const TBsonDocument& a, const TBsonDocument& b) { return a.Bytes() == b.Bytes(); }

private:
    friend class TBsonAccess;

    explicit TBsonDocument(_bson_t* handle) noexcept : handle_(handle) {}
    _bson_t* Handle();
    const _bson_t* Handle() const;

    _bson_t* handle_;
};

/// The compact JSON form; lets test failures show documents readably.
std::ostream& operator<<(std::ostream& out, const TBsonDocument& document);

}  // namespace stilbrook
