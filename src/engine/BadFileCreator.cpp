#include "engine/BadFileCreator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/DataReader.h"
#include "engine/TxtWriter.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "platform/UserFolders.h"

namespace stilbrook {

namespace {

/// The system's reason of a file error ("No space left on device"), without
/// the file name the writer already put in front of it.
std::string Reason(const std::exception& error) {
    std::string text = error.what();
    auto colon = text.rfind("\": ");
    return colon == std::string::npos ? text : text.substr(colon + 3);
}

/// Rows of a block: lines ended by CR LF, the last one maybe without.
std::int64_t CountLines(const std::string& text) {
    std::int64_t lines = 0;
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    return text.ends_with("\r\n") ? lines : lines + 1;
}

/// The values of one line as TTxtWriter writes it: each quoted, inner quotes
/// doubled, separated by `separator`.
std::vector<std::string> SplitLine(std::string_view line, char quote, const std::string& separator) {
    std::vector<std::string> values;
    std::size_t at = 0;
    while (at < line.size()) {
        std::string value;
        if (line[at] == quote) {
            for (++at; at < line.size(); ++at) {
                if (line[at] != quote) {
                    value += line[at];
                } else if (at + 1 < line.size() && line[at + 1] == quote) {
                    value += quote;
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
        }
        values.push_back(std::move(value));
        if (line.substr(at, separator.size()) != separator) break;
        at += separator.size();
    }
    return values;
}

}  // namespace

TBadFileCreator::TBadFileCreator() : writer_(std::make_unique<TTxtWriter>()) {}

TBadFileCreator::~TBadFileCreator() = default;

void TBadFileCreator::ContinueEarlier(const TTakenBefore& takenBefore) {
    continues_ = true;
    std::ifstream file(path_, std::ios::binary);
    if (!file) return;  // that run rejected nothing
    std::string line;
    std::streamoff start = 0;
    std::int64_t lineNumber = 0;
    std::int64_t cut = -1;
    while (std::getline(file, line)) {
        std::streamoff next = file.tellg();
        if (line.ends_with('\r')) line.pop_back();
        if (lineNumber == 0 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        bool header = lineNumber++ == 0 && writer_->WriteHeader;
        if (!header && !line.empty() && !takenBefore(SplitLine(line, writer_->Quote, writer_->Separator))) {
            cut = start;
            break;
        }
        start = next < 0 ? start : next;
    }
    file.close();
    if (cut < 0) return;
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path_, error);
    if (!error) std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(cut), error);
    if (error) {
        throw EInOutError("Cannot cut the rejected-rows file \"" + path_ + "\" back to the checkpoint: " +
                          error.message());
    }
    TLog::GetLogger().Info("The rejected-rows file " + path_ + " goes on after the checkpoint of the run that "
                           "stopped: " + std::to_string(size - static_cast<std::uintmax_t>(cut)) +
                           " bytes of rows after it were cut off, as those rows are read again");
}

bool TBadFileCreator::IsOpen() const { return writer_->IsOpen(); }

void TBadFileCreator::Init(TDataReader& reader) {
    reader_ = &reader;
    fileName_ = reader.GetBadFileName();
    path_ = TTxtWriter::ExpandTimeMarkers(fileName_);
    writer_->WriteHeader = reader.GetHasHeader();
    columnCount_ = reader.GetColumnCount();
    std::vector<std::string> names;
    for (int i = 0; i < columnCount_; ++i) names.push_back(reader.GetColumnName(i));
    writer_->SetFieldNames(names);
}

std::string TBadFileCreator::WritablePath(const std::string& path) const {
    // Appending neither truncates an earlier file, which is kept as ".bak",
    // nor leaves anything behind when the file did not exist.
    std::error_code error;
    bool existed = std::filesystem::exists(path, error);
    if (std::FILE* probe = OpenOwnerOnlyFile(path, true)) {
        std::fclose(probe);
        if (!existed) std::filesystem::remove(path, error);
        return path;
    }
    std::string folder = DocumentsFolder();
    CreateOwnerOnlyFolders(folder, error);
    return folder + std::filesystem::path(path).filename().string();
}

void TBadFileCreator::Open() {
    hasRows_ = false;
    created_ = true;
    path_ = WritablePath(TTxtWriter::ExpandTimeMarkers(fileName_));
    try {
        if (continues_) {
            writer_->OpenToAppend(path_);
        } else {
            writer_->Open(path_);
        }
    } catch (const std::exception& error) {
        TLog::GetLogger().Debug(std::string("Create bad file error: ") + error.what());
        throw EInOutError("Cannot create the rejected-rows file \"" + path_ + "\": " + Reason(error));
    }
}

void TBadFileCreator::WriteCurrentRow() {
    std::vector<std::string_view> values;
    values.reserve(static_cast<std::size_t>(columnCount_));
    for (int i = 0; i < columnCount_; ++i) values.push_back(reader_->GetValue(i));
    WriteRow(values);
}

void TBadFileCreator::WriteRow(const std::vector<std::string_view>& values) {
    if (!writer_->IsOpen()) Open();
    try {
        writer_->BeginRecord();
        for (int i = 0; i < columnCount_ && i < static_cast<int>(values.size()); ++i) writer_->SetValue(i, values[i]);
        writer_->Write();
        writer_->Flush();
    } catch (const std::exception& error) {
        TLog::GetLogger().Debug(std::string("Write bad file error: ") + error.what());
        throw EInOutError("Cannot write the rejected-rows file \"" + path_ + "\": " + Reason(error));
    }
    hasRows_ = true;
    ++rowCount_;
}

void TBadFileCreator::AppendBlock(const std::string& text) {
    if (text.empty()) return;
    if (!writer_->IsOpen()) Open();
    try {
        writer_->WriteLine(text);
        writer_->Flush();
    } catch (const std::exception& error) {
        TLog::GetLogger().Debug(std::string("Write bad file error: ") + error.what());
        throw EInOutError("Cannot write the rejected-rows file \"" + path_ + "\": " + Reason(error));
    }
    hasRows_ = true;
    rowCount_ += CountLines(text);
}

void TBadFileCreator::Finish() {
    try {
        writer_->Close();
    } catch (const std::exception& error) {
        TLog::GetLogger().Debug(std::string("Close bad file error: ") + error.what());
    }
    if (hasRows_ || !rowsStarted_ || continues_) return;
    std::error_code ignored;
    if (created_) {
        // Only a line this item failed to finish is in it.
        std::filesystem::remove(path_, ignored);
        return;
    }
    // An earlier run's rejected rows are kept, as when a new file replaces them.
    if (!std::filesystem::exists(path_, ignored)) return;
    std::filesystem::remove(path_ + ".bak", ignored);
    std::filesystem::rename(path_, path_ + ".bak", ignored);
}

}  // namespace stilbrook
