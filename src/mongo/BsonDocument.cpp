#include "mongo/BsonDocument.h"

#include <ostream>
#include <utility>

#include "mongo/BsonAccess.h"
#include "mongo/ShellJsonReader.h"
#include "mongo/ShellJsonWriter.h"
#include "platform/Exceptions.h"

namespace stilbrook {

TBsonDocument::TBsonDocument() : handle_(bson_new()) {}

TBsonDocument::~TBsonDocument() {
    if (handle_ != nullptr) {
        bson_destroy(handle_);
    }
}

TBsonDocument::TBsonDocument(TBsonDocument&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

TBsonDocument& TBsonDocument::operator=(TBsonDocument&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
}

bson_t* TBsonDocument::Handle() {
    if (handle_ == nullptr) {
        throw EStilbrook("BSON document used after it was moved");
    }
    return handle_;
}

const bson_t* TBsonDocument::Handle() const { return const_cast<TBsonDocument*>(this)->Handle(); }

TBsonDocument TBsonDocument::Clone() const { return TBsonDocument(bson_copy(Handle())); }

TBsonDocument TBsonDocument::FromJson(std::string_view json) { return TShellJsonReader(json).Read(); }

TBsonDocument TBsonDocument::FromBytes(const std::uint8_t* data, std::size_t size) {
    TBsonDocument document(bson_new_from_data(data, size));
    size_t errorOffset = 0;
    if (document.handle_ == nullptr || !bson_validate(document.handle_, BSON_VALIDATE_NONE, &errorOffset)) {
        throw EStilbrook("Not a valid BSON document (" + std::to_string(size) + " bytes)");
    }
    return document;
}

std::string TBsonDocument::ToJson(bool indented) const { return TShellJsonWriter(indented).Write(*this); }

void TBsonDocument::Clear() { bson_reinit(Handle()); }

std::string_view TBsonDocument::Bytes() const {
    const bson_t* raw = Handle();
    return {reinterpret_cast<const char*>(bson_get_data(raw)), raw->len};
}

std::ostream& operator<<(std::ostream& out, const TBsonDocument& document) {
    return out << document.ToJson(false);
}

}  // namespace stilbrook
