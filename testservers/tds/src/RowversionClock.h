#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace stilbrook::tds {

/// One database's rowversion counter (@@DBTS), shared by every session of
/// the server that uses the database, as SQL Server keeps one per database
/// for all its tables. A value is never handed out twice, not after a
/// rollback and not after a restart: each one is written to
/// DIR/<database>/__tds_dbts before anybody sees it, outside any SQLite
/// transaction. The clock also knows which sessions hold values in a
/// transaction that is still open, for MIN_ACTIVE_ROWVERSION().
class RowversionClock {
public:
    static constexpr int64_t kNewDatabase = 2000;  // @@DBTS of a new database, 0x00000000000007D0
    static constexpr const char* kFileName = "__tds_dbts";

    /// The clock of the database in `folder`: one per folder in the process,
    /// starting from the value saved there.
    static std::shared_ptr<RowversionClock> Of(const std::filesystem::path& folder);

    /// A value as SQL Server shows it: 8 bytes, big-endian, so that byte-wise
    /// comparison (SQLite's for BLOBs) orders values by number.
    static std::string Bytes(int64_t value);
    /// The number in up to 8 bytes, big-endian (the last 8 of longer input).
    static int64_t FromBytes(std::string_view bytes);

    explicit RowversionClock(std::filesystem::path file);
    ~RowversionClock();
    RowversionClock(const RowversionClock&) = delete;
    RowversionClock& operator=(const RowversionClock&) = delete;

    /// True until the first session has looked at the tables' own values.
    bool NeedsTableScan() const;
    /// Moves the counter up to the highest value found in the tables, in
    /// case the saved value was lost.
    void RaiseTo(int64_t storedMaximum);

    /// Takes the next value for `holder` (a session); the holder's open
    /// transaction counts from its first value until Release. Throws
    /// std::runtime_error when the value cannot be saved.
    int64_t Next(const void* holder);
    /// The holder's transaction ended: committed, rolled back or abandoned.
    void Release(const void* holder);
    /// The last value handed out (@@DBTS).
    int64_t Last() const;
    /// The lowest value held by an open transaction, or Last() + 1.
    int64_t MinActive() const;

private:
    void Save(int64_t value);  // with mutex_ held

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    int fd_ = -1;
    bool scanned_ = false;
    int64_t last_ = kNewDatabase;
    std::map<const void*, int64_t> open_;  // holder -> first value of its open transaction
};

}  // namespace stilbrook::tds
