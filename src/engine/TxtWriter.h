#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DataWriter.h"

namespace stilbrook {

/// Writes rows as delimited text lines to a UTF-8 file that starts with a
/// byte-order mark: every value quoted with inner quotes doubled, carriage
/// returns turned into blanks and line feeds removed so that each row stays
/// on one line, lines ended by CR LF. Starting a file keeps an existing one
/// of that name as name + ".bak".
class TTxtWriter : public TDataWriter {
public:
    TTxtWriter();
    ~TTxtWriter() override;

    std::string Separator = ",";
    char Quote = '"';
    bool WriteHeader = false;

    void SetFieldNames(const std::vector<std::string>& names) { fieldNames_ = names; }
    std::vector<std::string> FieldNames() const override { return fieldNames_; }

    /// Creates the file (and its folder); throws EInOutError on failure.
    void Open(const std::string& fileName);
    /// Goes on writing at the end of the file, as an earlier writer left it;
    /// a file that is not there, or empty, is opened as `Open` opens it.
    void OpenToAppend(const std::string& fileName);
    bool IsOpen() const { return file_ != nullptr; }
    /// Throws EInOutError when the file cannot be flushed or closed.
    void Close();
    /// Hands what was written to the system; throws EInOutError when it
    /// cannot take it (a full disk).
    void Flush();

    void BeginRecord() override { line_.clear(); }
    void SetValue(int index, std::string_view value) override;
    /// Ends the line assembled since `BeginRecord`.
    void Write() override;

    /// Writes `text` as it is, followed by CR LF.
    void WriteLine(const std::string& text) { WriteRaw(text + "\r\n"); }

    /// The quoted, flattened form of one value.
    std::string QuoteValue(std::string_view value) const;

    /// The file name with "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#" and "#ss#"
    /// (any letter case) replaced by the current local time.
    static std::string ExpandTimeMarkers(const std::string& fileName);

private:
    void WriteRaw(const std::string& text);

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::string fileName_;
    std::vector<std::string> fieldNames_;
    std::string line_;
};

}  // namespace stilbrook
