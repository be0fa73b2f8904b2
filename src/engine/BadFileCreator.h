#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace stilbrook {

class TDataReader;
class TTxtWriter;

/// The rejected-rows file of an item: the raw source values of every row that
/// could not be stored, one quoted line per row. The file is created with the
/// first bad row; an earlier file of that name is kept as ".bak", whether a
/// new file replaces it or the item had no bad rows. A row that cannot be saved here
/// would be lost, so every failure to create or write the file raises. The
/// rows are table data: the file, and any folder made for it, are readable
/// by their owner only.
class TBadFileCreator {
public:
    TBadFileCreator();
    ~TBadFileCreator();

    /// Takes the file name and the columns from the opened reader (not owned).
    void Init(TDataReader& reader);
    void StartCreate() {
        hasRows_ = false;
        created_ = false;
        rowCount_ = 0;
        rowsStarted_ = false;
        continues_ = false;
    }
    /// The item's rows are about to be stored: only from here on may
    /// `Finish` settle an earlier file of this name, which an item that
    /// failed before (its collection busy with another run) must leave to
    /// whoever wrote it.
    void StartRows() { rowsStarted_ = true; }
    /// Whether a row of the file (its values) is one the run that stopped
    /// had the target take; the rows after it are read again.
    using TTakenBefore = std::function<bool(const std::vector<std::string>& values)>;
    /// The item goes on from a run that stopped: its rows follow that run's
    /// in the same file, and a file of that name is neither replaced nor
    /// set aside. The file's rows are in the order they were read, so the
    /// first one `takenBefore` does not know, and every one after it, are
    /// cut off now: they are read, and rejected, again. Raises EInOutError
    /// when the file cannot be read or cut.
    void ContinueEarlier(const TTakenBefore& takenBefore);
    /// Writes the reader's current row and flushes it to the file; raises
    /// EInOutError naming the file when it cannot.
    void WriteCurrentRow();
    /// Writes a row the reader gave earlier (one value per column).
    void WriteRow(const std::vector<std::string_view>& values);
    /// Appends a block of lines a batch writer rejected, as it gave them, one
    /// row a line; raises like `WriteCurrentRow`.
    void AppendBlock(const std::string& text);
    /// Closes the file. An item that started its rows and wrote none keeps a
    /// file of that name from an earlier run as ".bak" (one it began itself
    /// is deleted); without `StartRows` the file is left alone. Never raises:
    /// every row was flushed when it was written.
    void Finish();
    /// Rows saved since `StartCreate`.
    std::int64_t RowCount() const { return rowCount_; }

    /// The file name as the reader gave it (may hold time markers).
    const std::string& FileName() const { return fileName_; }
    /// The path rows were written to (markers expanded, fallback folder applied).
    const std::string& Path() const { return path_; }
    bool HasRows() const { return hasRows_; }
    bool IsOpen() const;

private:
    void Open();
    /// The path itself when it can be written, else the same file name in
    /// the documents folder.
    std::string WritablePath(const std::string& path) const;

    std::string fileName_;
    std::string path_;
    bool hasRows_ = false;
    /// This item created the file (its earlier one went to ".bak" then).
    bool created_ = false;
    bool rowsStarted_ = false;
    bool continues_ = false;
    std::int64_t rowCount_ = 0;
    TDataReader* reader_ = nullptr;
    std::unique_ptr<TTxtWriter> writer_;
    int columnCount_ = 0;
};

}  // namespace stilbrook
