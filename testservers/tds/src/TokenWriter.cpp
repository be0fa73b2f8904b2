/*
 * Serialises login, message, environment and completion tokens into a buffer owned by the caller.
 * Where a length depends on text, the writer reserves the field, appends the body and patches the
 * field afterwards, so text is encoded once and in place. Nothing is sent from here.
 */
#include "TokenWriter.h"

#include "ColumnCodec.h"
#include "SqlError.h"
#include "TextEncoding.h"

namespace stilbrook::tds {

namespace {
constexpr uint8_t kTokenError = 0xAA, kTokenInfo = 0xAB, kTokenLoginAck = 0xAD, kTokenEnvChange = 0xE3,
                  kTokenFeatureExtAck = 0xAE, kTokenReturnValue = 0xAC;
}

void TokenWriter::BVarChar(std::string_view utf8) {
    size_t pos = out_.Size();
    out_.U8(0);
    // 510 bytes are 255 UTF-16 units, the most a one-byte count can hold; longer text is cut. The
    // count is in units, hence the division by two.
    size_t bytes = TextEncoding::AppendUtf16(out_, utf8, 510);
    out_.Raw()[pos] = static_cast<char>(bytes / 2);
}

void TokenWriter::UsVarChar(std::string_view utf8) {
    size_t pos = out_.Size();
    out_.U16(0);
    size_t bytes = TextEncoding::AppendUtf16(out_, utf8, 65534);
    out_.PatchU16(pos, static_cast<uint16_t>(bytes / 2));
}

void TokenWriter::Error(const SqlError& e, int line) {
    Message(true, e.Number(), e.State(), e.Severity(), e.what(), line);
}

void TokenWriter::Message(bool isError, int number, int state, int severity, std::string_view text, int line) {
    out_.U8(isError ? kTokenError : kTokenInfo);
    size_t lenPos = out_.Size();
    out_.U16(0);
    out_.I32(number);
    out_.U8(static_cast<uint8_t>(state));
    out_.U8(static_cast<uint8_t>(severity));
    UsVarChar(text);
    BVarChar(kServerName);
    BVarChar("");  // procedure name
    out_.I32(line);
    // The length leaves out the token byte and its own two bytes, hence the - 2.
    out_.PatchU16(lenPos, static_cast<uint16_t>(out_.Size() - lenPos - 2));
}

// Thirteen bytes with no length field; the same layout serves DONE, DONEPROC and DONEINPROC, told
// apart by the token byte.
void TokenWriter::Done(uint16_t status, uint16_t command, uint64_t rowCount, uint8_t token) {
    out_.U8(token);
    out_.U16(status);
    out_.U16(command);
    out_.U64(rowCount);
}

void TokenWriter::EnvChange(EnvChangeType type, std::string_view newValue, std::string_view oldValue) {
    out_.U8(kTokenEnvChange);
    size_t lenPos = out_.Size();
    out_.U16(0);
    out_.U8(type);
    BVarChar(newValue);
    BVarChar(oldValue);
    // A two-letter new value with an empty old one gives 7: one for the type, five for the new
    // value and one for the empty count.
    out_.PatchU16(lenPos, static_cast<uint16_t>(out_.Size() - lenPos - 2));
}

void TokenWriter::CollationChange() {
    out_.U8(kTokenEnvChange);
    // Fixed size: type, length byte, five collation bytes and an empty old value.
    out_.U16(1 + 1 + 5 + 1);
    out_.U8(kEnvCollation);
    out_.U8(5);
    ColumnCodec::WriteCollation(out_);
    out_.U8(0);
}

void TokenWriter::LoginAck(uint32_t tdsVersion) {
    out_.U8(kTokenLoginAck);
    size_t lenPos = out_.Size();
    out_.U16(0);
    out_.U8(1);  // T-SQL interface
    // Big-endian, unlike the other integers in this token.
    out_.U32BE(tdsVersion);
    BVarChar("Microsoft SQL Server");
    // 15.0.2000: the release the version line names.
    out_.U8(15);
    out_.U8(0);
    // The build number goes high byte first: 2000 is 7 and 208.
    out_.U8(2000 >> 8);
    out_.U8(2000 & 0xFF);
    out_.PatchU16(lenPos, static_cast<uint16_t>(out_.Size() - lenPos - 2));
}

void TokenWriter::ReturnValueInt(uint16_t ordinal, std::string_view name, int32_t value) {
    out_.U8(kTokenReturnValue);
    out_.U16(ordinal);
    BVarChar(name);
    out_.U8(0x01);    // an output parameter
    out_.U32(0);      // user type
    out_.U16(0x0001); // nullable
    out_.U8(0x26);    // INTN(4)
    // First the declared maximum, then the length of this value; a value length of 0 would mean
    // NULL.
    out_.U8(4);
    out_.U8(4);
    out_.I32(value);
}

void TokenWriter::FeatureExtAck() {
    out_.U8(kTokenFeatureExtAck);
    out_.U8(0xFF);  // no optional features acknowledged
}

}  // namespace stilbrook::tds
