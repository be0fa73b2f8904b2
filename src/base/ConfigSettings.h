#pragma once

#include <string>
#include <vector>

namespace stilbrook {

/// The optional per-user file "config.ini" in the product data folder
/// "Stilbrook", read once at start-up; a missing file or key keeps the
/// default. A ";" at the start of a value or after a blank begins a comment.
class TConfigSettings {
public:
    static constexpr int kDefaultReadBuffer = 50;

    /// Rows fetched per round trip: "DBRead"/"ReadBuffer", and when that gives
    /// 50, "Unload"/"ReadBuffer".
    int ReadBuffer = kDefaultReadBuffer;
    /// "DBImport"/"DefaultFieldType": the default column type of new tables.
    std::string DefaultFieldType;
    /// "DBExport"/"NotCreateEmptyExportFile": skip items whose source has no rows.
    bool NotCreateEmptyExportFile = false;
    /// "Security"/"PasswordKey": the key text of the stored-password cipher.
    std::string PasswordKey = kBuiltInPasswordKey;
    /// "MsSql"/"OdbcDriver": the ODBC driver of the SQL Server source, a
    /// driver library path or a name registered with the driver manager.
    std::string OdbcDriver = kDefaultOdbcDriver;
    /// "MsSql"/"OdbcAttributes": further connection-string attributes
    /// ("key=value;..."), for the driver's own options.
    std::string OdbcAttributes = kDefaultOdbcAttributes;
    /// "MsSql"/"LoginTimeout": seconds a logon waits for the server to
    /// answer before it fails (a server that takes the connection and says
    /// nothing would otherwise hold the logon for ever).
    int LoginTimeout = kDefaultLoginTimeout;
    /// "MsSql"/"QueryTimeout": seconds a statement waits for SQL Server to
    /// answer (the first rows, or the next ones in the middle of a result)
    /// before it fails; 0 waits for ever.
    int QueryTimeout = kDefaultQueryTimeout;
    /// "Convert"/"WriteRetries": how often a row is tried again when the
    /// target server cannot be reached, before the item gives up.
    int WriteRetries = kDefaultWriteRetries;
    /// "Convert"/"WriteRetryPauseMs": the pause before the first retry; each
    /// later pause doubles, up to `kMaxWriteRetryPauseMs`.
    int WriteRetryPauseMs = kDefaultWriteRetryPauseMs;
    /// "Convert"/"MongoSocketTimeout": seconds a request waits for MongoDB
    /// to answer before the connection counts as lost; 0 leaves the
    /// driver's five minutes.
    int MongoSocketTimeout = kDefaultMongoSocketTimeout;
    /// "Convert"/"TypeBySource": the writer types values by their column's
    /// SQL type; 0 leaves it to the text alone.
    bool TypeBySource = true;
    /// "Convert"/"DecimalAs": decimal, numeric and money values as "Auto" (a
    /// double when it holds the very number, else Decimal128), "Double" or
    /// "Decimal128".
    enum class TDecimalAs { Auto, Double, Decimal128 };
    TDecimalAs DecimalAs = TDecimalAs::Auto;
    /// "Convert"/"BinaryAs": binary values as "HexText" or "BinData" (bytes).
    enum class TBinaryAs { HexText, BinData };
    TBinaryAs BinaryAs = TBinaryAs::HexText;
    /// "Convert"/"MongoBatchSize": documents sent to MongoDB in one insert
    /// (at most 16 MB of them); 1 sends each row on its own. The environment
    /// variable STILBROOK_MONGO_BATCH_SIZE, when set, wins over the file.
    int MongoBatchSize = kDefaultMongoBatchSize;
    /// "Convert"/"VerifyCounts": after each item that emptied its
    /// collection, count the collection and compare with the rows written.
    bool VerifyCounts = false;
    /// "Convert"/"AtomicReplace": a "Replace" load fills a staging
    /// collection and puts it in place of the collection once it has
    /// verified; 0 empties the collection first, as older versions did.
    bool AtomicReplace = true;
    /// "Convert"/"LeaseSeconds": how long a run's claim on its collection
    /// ("stilbrook.locks" in the target database) lasts unless renewed; a
    /// run that was killed keeps others out for at most this long.
    int LeaseSeconds = kDefaultLeaseSeconds;
    /// "Convert"/"PartitionMinRows": with "partitions=N" on the command line,
    /// only tables of at least this many rows are split into ranges.
    int PartitionMinRows = kDefaultPartitionMinRows;
    /// "Convert"/"EmbedCacheRows": a table embedded as a document (the row
    /// its parent references) of at most this many rows is read once into
    /// memory instead of as a stream joined to its parents; 0 never.
    int EmbedCacheRows = kDefaultEmbedCacheRows;
    /// "Convert"/"ReportFile": where a command-line run writes its JSON
    /// report (the "report" parameter wins); empty writes none.
    std::string ReportFile;
    /// One line for each value that could not be taken as written (not a
    /// number, out of range, not one of the known words), naming the file,
    /// the key, the value and what is used instead: a number out of range
    /// is taken to the nearest bound, anything else gives the default.
    std::vector<std::string> Warnings;

    static constexpr const char* kBuiltInPasswordKey = "Veltrane Stilbrook";
    static constexpr const char* kDefaultOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";
    static constexpr const char* kDefaultOdbcAttributes = "TDS_Version=7.4;ClientCharset=UTF-8";
    static constexpr int kMaxReadBuffer = 65535;
    static constexpr int kDefaultLoginTimeout = 15;
    static constexpr int kMaxLoginTimeout = 3600;
    static constexpr int kDefaultQueryTimeout = 600;
    static constexpr int kMaxQueryTimeout = 86400;
    static constexpr int kMaxMongoSocketTimeout = 3600;
    static constexpr int kMaxLeaseSeconds = 86400;
    // 0.5 + 1 + 2 + 4 + 8 s: longer than the 5 s libmongoc waits before it
    // tries a server that did not answer again.
    static constexpr int kDefaultWriteRetries = 5;
    static constexpr int kMaxWriteRetries = 100;
    static constexpr int kDefaultWriteRetryPauseMs = 500;
    static constexpr int kDefaultMongoSocketTimeout = 60;
    static constexpr int kMaxWriteRetryPauseMs = 60000;
    static constexpr int kDefaultLeaseSeconds = 180;
    static constexpr int kDefaultPartitionMinRows = 1000000;
    static constexpr int kDefaultEmbedCacheRows = 100000;
    static constexpr int kDefaultMongoBatchSize = 1000;
    static constexpr int kMaxMongoBatchSize = 100000;

    /// Reads the file at `path` (defaults when it does not exist), then the
    /// environment variables that override it.
    static TConfigSettings ReadFrom(const std::string& path);
    /// The path of the user's file ("config.ini" in the product data folder).
    static std::string UserFilePath();

    /// The settings of this process, read by `Load` at start-up.
    static const TConfigSettings& Current();
    static void Load();
    static void SetCurrent(const TConfigSettings& settings);

private:
    static TConfigSettings ReadFile(const std::string& path);
};

}  // namespace stilbrook
