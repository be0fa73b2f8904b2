#include "engine/BadFileCreator.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/Log.h"
#include "app/Logger.h"
#include "engine/DataReader.h"
#include "engine/TxtWriter.h"
#include "platform/UserFolders.h"

namespace stilbrook {

TBadFileCreator::TBadFileCreator() : writer_(std::make_unique<TTxtWriter>()) {}

TBadFileCreator::~TBadFileCreator() = default;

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
    if (std::FILE* probe = std::fopen(path.c_str(), "ab")) {
        std::fclose(probe);
        if (!existed) std::filesystem::remove(path, error);
        return path;
    }
    std::string folder = DocumentsFolder();
    std::filesystem::create_directories(folder, error);
    return folder + std::filesystem::path(path).filename().string();
}

void TBadFileCreator::Open() {
    hasRows_ = false;
    try {
        path_ = WritablePath(TTxtWriter::ExpandTimeMarkers(fileName_));
        writer_->Open(path_);
    } catch (const std::exception& error) {
        TLog::GetLogger().Debug(std::string("Create bad file error: ") + error.what());
    }
}

void TBadFileCreator::WriteCurrentRow() {
    if (!writer_->IsOpen()) Open();
    try {
        writer_->BeginRecord();
        for (int i = 0; i < columnCount_; ++i) writer_->SetValue(i, reader_->GetValue(i));
        writer_->Write();
        hasRows_ = true;
    } catch (const std::exception& error) {
        TLog::GetLogger().Debug(std::string("Write bad file error: ") + error.what());
    }
}

void TBadFileCreator::AppendBlock(const std::string& text) {
    if (!writer_->IsOpen()) Open();
    try {
        writer_->WriteLine(text);
        hasRows_ = true;
    } catch (const std::exception& error) {
        TLog::GetLogger().Debug(std::string("Write bad file error: ") + error.what());
    }
}

void TBadFileCreator::Finish() {
    try {
        writer_->Close();
    } catch (const std::exception& error) {
        TLog::GetLogger().Debug(std::string("Close bad file error: ") + error.what());
    }
    if (hasRows_) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace stilbrook
