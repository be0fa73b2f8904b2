#include "engine/TxtWriter.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string ReplaceMarker(const std::string& text, const std::string& marker,
                          const std::string& value) {
    std::string result = text;
    std::string lower = LowerCase(result);
    for (auto pos = lower.find(marker); pos != std::string::npos; pos = lower.find(marker, pos)) {
        result.replace(pos, marker.size(), value);
        lower.replace(pos, marker.size(), value);
        pos += value.size();
    }
    return result;
}

}  // namespace

TTxtWriter::TTxtWriter() = default;

TTxtWriter::~TTxtWriter() = default;

std::string TTxtWriter::ExpandTimeMarkers(const std::string& fileName) {
    if (fileName.find('#') == std::string::npos) return fileName;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string result = ReplaceMarker(fileName, "#yyyy#", std::to_string(local.tm_year + 1900));
    result = ReplaceMarker(result, "#mm#", TwoDigits(local.tm_mon + 1));
    result = ReplaceMarker(result, "#dd#", TwoDigits(local.tm_mday));
    result = ReplaceMarker(result, "#hh#", TwoDigits(local.tm_hour));
    result = ReplaceMarker(result, "#mi#", TwoDigits(local.tm_min));
    return ReplaceMarker(result, "#ss#", TwoDigits(local.tm_sec));
}

void TTxtWriter::Open(const std::string& fileName) {
    Close();
    namespace fs = std::filesystem;
    fileName_ = fileName;
    std::error_code error;
    fs::path path(fileName);
    if (path.has_parent_path()) CreateOwnerOnlyFolders(path.parent_path().string(), error);
    if (fs::exists(path, error)) {
        fs::remove(fileName + ".bak", error);
        fs::rename(path, fileName + ".bak", error);
    }
    file_.reset(OpenOwnerOnlyFile(fileName, false));
    if (!file_) throw EInOutError("Cannot create \"" + fileName + "\": " + std::strerror(errno));
    WriteRaw(kUtf8Bom);
    if (WriteHeader) {
        BeginRecord();
        for (std::size_t i = 0; i < fieldNames_.size(); ++i) SetValue(static_cast<int>(i), fieldNames_[i]);
        Write();
    }
}

void TTxtWriter::OpenToAppend(const std::string& fileName) {
    std::error_code error;
    if (!std::filesystem::exists(fileName, error) || std::filesystem::file_size(fileName, error) == 0 || error) {
        Open(fileName);
        return;
    }
    Close();
    fileName_ = fileName;
    file_.reset(OpenOwnerOnlyFile(fileName, true));
    if (!file_) throw EInOutError("Cannot open \"" + fileName + "\": " + std::strerror(errno));
}

void TTxtWriter::Close() {
    if (!file_) return;
    bool flushed = std::fflush(file_.get()) == 0;
    int flushError = errno;
    bool closed = std::fclose(file_.release()) == 0;
    if (!flushed) errno = flushError;
    if (!flushed || !closed) throw EInOutError("Cannot write \"" + fileName_ + "\": " + std::strerror(errno));
}

void TTxtWriter::Flush() {
    if (!file_) throw EInOutError("The file \"" + fileName_ + "\" is not open.");
    if (std::fflush(file_.get()) != 0) {
        throw EInOutError("Cannot write \"" + fileName_ + "\": " + std::strerror(errno));
    }
}

std::string TTxtWriter::QuoteValue(std::string_view value) const {
    std::string quoted(1, Quote);
    for (char c : value) {
        if (c == '\n') continue;
        if (c == '\r') c = ' ';
        if (c == Quote) quoted += Quote;
        quoted += c;
    }
    quoted += Quote;
    return quoted;
}

void TTxtWriter::SetValue(int index, std::string_view value) {
    if (!line_.empty()) line_ += Separator;
    line_ += QuoteValue(value);
}

void TTxtWriter::Write() {
    line_ += "\r\n";
    WriteRaw(line_);
    line_.clear();
}

void TTxtWriter::WriteRaw(const std::string& text) {
    if (!file_) throw EInOutError("The file \"" + fileName_ + "\" is not open.");
    if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) {
        throw EInOutError("Cannot write \"" + fileName_ + "\": " + std::strerror(errno));
    }
}

}  // namespace stilbrook
