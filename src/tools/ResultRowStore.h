#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UniqueFd.h"

namespace stilbrook {

/// The rows of a query result as a grid has read them, kept so that memory
/// stays flat however far the user scrolls: rows are gathered into blocks,
/// every full block goes to an unnamed temporary file (gone when the store
/// is, even after a crash), and only the block being filled and a few
/// recently read blocks are held in memory.
class TResultRowStore {
public:
    struct TCell {
        std::string Text;
        bool Null = false;
        /// The value whole where `Text` gives it to the millisecond only (a
        /// datetime2 or datetimeoffset with digits below it, as the query's
        /// `FullerText`); empty where `Text` is the whole value.
        std::string Exact{};

        /// The value as read, whole.
        const std::string& Whole() const { return Exact.empty() ? Text : Exact; }
    };
    using TRow = std::vector<TCell>;

    /// `folder` holds the temporary file; empty means $TMPDIR, else /tmp.
    TResultRowStore(std::size_t columns, std::size_t blockRows = 256, std::size_t cachedBlocks = 8,
                    std::string folder = {});
    ~TResultRowStore();
    TResultRowStore(const TResultRowStore&) = delete;
    TResultRowStore& operator=(const TResultRowStore&) = delete;

    /// Adds a row of `Columns()` cells. Throws EInOutError when a full block
    /// cannot be written (a full disk); the rows stored before stay readable.
    void Append(TRow row);
    std::size_t RowCount() const { return rowCount_; }
    std::size_t Columns() const { return columns_; }
    /// The row stays valid until the next call of `Row` or `Append`.
    /// Throws EInOutError when a written block cannot be read back.
    const TRow& Row(std::size_t row) const;
    /// Bytes of the temporary file so far.
    std::uint64_t SpilledBytes() const { return fileSize_; }

private:
    struct TCachedBlock {
        std::size_t Block = 0;
        std::uint64_t LastUse = 0;
        std::vector<TRow> Rows;
    };

    void WriteBlock();
    const std::vector<TRow>& CachedBlock(std::size_t block) const;
    std::vector<TRow> ReadBlock(std::size_t block) const;
    std::string Encode(const std::vector<TRow>& rows) const;
    std::vector<TRow> Decode(std::string_view bytes) const;

    std::size_t columns_;
    std::size_t blockRows_;
    std::size_t cachedBlocks_;
    std::string folder_;
    UniqueFd file_;
    /// Where each written block starts; the next block starts at fileSize_.
    std::vector<std::uint64_t> blockStarts_;
    std::uint64_t fileSize_ = 0;
    std::vector<TRow> filling_;
    std::size_t rowCount_ = 0;
    mutable std::vector<TCachedBlock> cache_;
    mutable std::uint64_t uses_ = 0;
};

}  // namespace stilbrook
