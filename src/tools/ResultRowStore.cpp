#include "tools/ResultRowStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/FileIo.h"

namespace stilbrook {

namespace {

// A cell is its length (little-endian, 4 bytes) and its bytes; NULL has
// this length and no bytes. A cell with its whole value beside its text
// starts with the mark, the whole value's length and bytes.
constexpr std::uint32_t kNullLength = 0xFFFFFFFFu;
constexpr std::uint32_t kExactMark = 0xFFFFFFFEu;

void PutLength(std::string& out, std::uint32_t length) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));
}

std::uint32_t TakeLength(std::string_view bytes, std::size_t& at) {
    if (bytes.size() - at < 4) throw EInOutError("The rows kept for the grid are damaged.");
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    at += 4;
    return length;
}

std::string TempFolder(const std::string& folder) {
    if (!folder.empty()) return folder;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

UniqueFd OpenUnnamedFile(const std::string& folder) {
    UniqueFd file(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (file.Valid()) return file;
    // File systems without unnamed files: a named one, removed at once.
    std::string name = folder + "/stilbrook-rows-XXXXXX";
    file = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
    if (!file.Valid()) throw EInOutError(FileErrorMessage("Cannot keep the rows read in", folder, errno));
    ::unlink(name.c_str());
    return file;
}

}  // namespace

TResultRowStore::TResultRowStore(std::size_t columns, std::size_t blockRows, std::size_t cachedBlocks,
                                 std::string folder)
    : columns_(columns),
      blockRows_(std::max<std::size_t>(blockRows, 1)),
      cachedBlocks_(std::max<std::size_t>(cachedBlocks, 1)),
      folder_(TempFolder(folder)) {}

TResultRowStore::~TResultRowStore() = default;

void TResultRowStore::Append(TRow row) {
    row.resize(columns_);
    // A full block goes out before the next row comes in, so a failed write
    // loses nothing: the block stays in memory and the row is not taken.
    if (filling_.size() == blockRows_) WriteBlock();
    filling_.push_back(std::move(row));
    ++rowCount_;
}

const TResultRowStore::TRow& TResultRowStore::Row(std::size_t row) const {
    if (row >= rowCount_) throw EStilbrook("Row " + std::to_string(row) + " has not been read.");
    std::size_t block = row / blockRows_;
    std::size_t inBlock = row % blockRows_;
    if (block == blockStarts_.size()) return filling_[inBlock];
    return CachedBlock(block)[inBlock];
}

void TResultRowStore::WriteBlock() {
    if (!file_.Valid()) file_ = OpenUnnamedFile(folder_);
    std::string bytes = Encode(filling_);
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::pwrite(file_.Get(), bytes.data() + written, bytes.size() - written,
                             static_cast<off_t>(fileSize_ + written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EInOutError(FileErrorMessage("Cannot keep the rows read in", folder_, n < 0 ? errno : ENOSPC));
        written += static_cast<std::size_t>(n);
    }
    blockStarts_.push_back(fileSize_);
    fileSize_ += bytes.size();
    filling_.clear();
}

const std::vector<TResultRowStore::TRow>& TResultRowStore::CachedBlock(std::size_t block) const {
    ++uses_;
    for (TCachedBlock& cached : cache_) {
        if (cached.Block == block) {
            cached.LastUse = uses_;
            return cached.Rows;
        }
    }
    std::vector<TRow> rows = ReadBlock(block);
    if (cache_.size() < cachedBlocks_) {
        cache_.push_back({block, uses_, std::move(rows)});
        return cache_.back().Rows;
    }
    auto oldest = std::min_element(cache_.begin(), cache_.end(),
                                   [](const TCachedBlock& a, const TCachedBlock& b) { return a.LastUse < b.LastUse; });
    *oldest = {block, uses_, std::move(rows)};
    return oldest->Rows;
}

std::vector<TResultRowStore::TRow> TResultRowStore::ReadBlock(std::size_t block) const {
    std::uint64_t start = blockStarts_[block];
    std::uint64_t end = block + 1 < blockStarts_.size() ? blockStarts_[block + 1] : fileSize_;
    std::string bytes(static_cast<std::size_t>(end - start), '\0');
    std::size_t read = 0;
    while (read < bytes.size()) {
        ssize_t n = ::pread(file_.Get(), bytes.data() + read, bytes.size() - read, static_cast<off_t>(start + read));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EInOutError(FileErrorMessage("Cannot read back the rows kept in", folder_, n < 0 ? errno : EIO));
        read += static_cast<std::size_t>(n);
    }
    return Decode(bytes);
}

std::string TResultRowStore::Encode(const std::vector<TRow>& rows) const {
    std::string out;
    for (const TRow& row : rows) {
        for (const TCell& cell : row) {
            if (!cell.Exact.empty()) {
                PutLength(out, kExactMark);
                PutLength(out, static_cast<std::uint32_t>(cell.Exact.size()));
                out += cell.Exact;
            }
            if (cell.Null) {
                PutLength(out, kNullLength);
                continue;
            }
            PutLength(out, static_cast<std::uint32_t>(cell.Text.size()));
            out += cell.Text;
        }
    }
    return out;
}

std::vector<TResultRowStore::TRow> TResultRowStore::Decode(std::string_view bytes) const {
    // Rows without columns take no bytes at all.
    if (columns_ == 0) return std::vector<TRow>(blockRows_);
    std::vector<TRow> rows;
    rows.reserve(blockRows_);
    std::size_t at = 0;
    while (at < bytes.size()) {
        TRow row(columns_);
        auto take = [&](std::uint32_t length, std::string& into) {
            if (bytes.size() - at < length) throw EInOutError("The rows kept for the grid are damaged.");
            into.assign(bytes.substr(at, length));
            at += length;
        };
        for (TCell& cell : row) {
            std::uint32_t length = TakeLength(bytes, at);
            if (length == kExactMark) {
                take(TakeLength(bytes, at), cell.Exact);
                length = TakeLength(bytes, at);
            }
            cell.Null = length == kNullLength;
            if (cell.Null) continue;
            take(length, cell.Text);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace stilbrook
