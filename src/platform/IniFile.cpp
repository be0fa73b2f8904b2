#include "platform/IniFile.h"

#include "platform/FileIo.h"
#include "platform/IniDocument.h"
#include "platform/TextUtil.h"
#include "platform/Utf16.h"

namespace stilbrook {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

enum class TEncoding { Utf8, Utf8WithBom, Utf16Le };

}  // namespace

struct TIniFile::Impl {
    std::string fileName;
    TEncoding encoding = TEncoding::Utf8;
    TIniDocument document;

    void Load(std::string_view bytes) {
        if (bytes.starts_with(kUtf16LeBom)) {
            encoding = TEncoding::Utf16Le;
            document = TIniDocument(Utf16LeToUtf8(bytes.substr(kUtf16LeBom.size())));
        } else if (bytes.starts_with(kUtf8Bom)) {
            encoding = TEncoding::Utf8WithBom;
            document = TIniDocument(bytes.substr(kUtf8Bom.size()));
        } else {
            document = TIniDocument(bytes);
        }
    }

    std::string Encoded() const {
        switch (encoding) {
        case TEncoding::Utf16Le:
            return std::string(kUtf16LeBom) + Utf8ToUtf16Le(document.Text());
        case TEncoding::Utf8WithBom:
            return std::string(kUtf8Bom) + document.Text();
        case TEncoding::Utf8:
            break;
        }
        return document.Text();
    }
};

TIniFile::TIniFile(std::string fileName) : impl_(std::make_unique<Impl>()) {
    impl_->fileName = std::move(fileName);
    if (std::optional<std::string> bytes = ReadFileIfExists(impl_->fileName)) {
        impl_->Load(*bytes);
    }
}

TIniFile::~TIniFile() = default;

const std::string& TIniFile::FileName() const { return impl_->fileName; }

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    std::optional<std::string_view> value = impl_->document.Value(section, key);
    if (!value) {
        return defaultValue;
    }
    // A value no longer in bytes than the limit is within it in characters too.
    if (value->size() <= MaxValueLength()) {
        return std::string(*value);
    }
    return Utf8Left(*value, MaxValueLength());
}

long long TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                long long defaultValue) const {
    std::optional<std::string_view> text = impl_->document.Value(section, key);
    long long value = defaultValue;
    if (text && TryParseInt64(*text, value)) {
        return value;
    }
    return defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    impl_->document.SetValue(section, key, value);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, long long value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& section) const {
    return impl_->document.HasSection(section);
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    return impl_->document.Value(section, key).has_value();
}

std::vector<std::string> TIniFile::ReadSections() const { return impl_->document.SectionNames(); }

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    return impl_->document.KeyNames(section);
}

void TIniFile::EraseSection(const std::string& section) { impl_->document.EraseSection(section); }

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    impl_->document.DeleteKey(section, key);
}

void TIniFile::UpdateFile() { WriteWholeFile(impl_->fileName, impl_->Encoded()); }

}  // namespace stilbrook
