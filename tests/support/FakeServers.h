#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sqlserver/DBConvertObjectFactory.h"
#include "mongo/MongoConvertObjectFactory.h"
#include "mongo/MongoDictionary.h"
#include "mongo/MongoObjectFactory.h"
#include "mongo/MongoWriter.h"
#include "sqlserver/DBConnection.h"
#include "sqlserver/DBDictionary.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/DBObjectFactory.h"
#include "sqlserver/DBReader.h"

namespace stilbrook::test {

/// In-memory stand-ins for the source and target servers, enough for the
/// session models: a catalogue of tables with rows, a reader that runs
/// "select <columns|*> from [schema].[table]" over it, and a target with
/// collections and a recording writer.
struct FakeColumn {
    std::string Name;
    std::string DbType;
    std::string FieldType;
};

struct FakeTable {
    std::string Schema;
    std::string Name;
    bool IsView = false;
    std::vector<FakeColumn> Columns;
    std::vector<std::vector<std::string>> Rows;
    /// The reader cannot count the rows (its total is -1).
    bool Uncounted = false;
    /// Opening the table fails.
    bool FailOpen = false;
    /// Opening the table hits a fault of the program (not an error this
    /// system raises on purpose).
    bool FaultOnOpen = false;
    /// Moving past this row (1-based) fails, as a lost connection would; 0 never.
    std::int64_t FailNextAt = 0;
    /// The columns of the primary key, in key order.
    std::vector<std::string> PrimaryKey;

    /// Gives the column its database type ("int", "timestamp").
    FakeTable& Typed(const std::string& column, const std::string& dbType);
};

class FakeDatabase {
public:
    std::string Name = "Shop";
    /// The logon to the source is open.
    bool Connected = true;
    std::vector<FakeTable> Tables;
    /// Query text -> the table whose content it returns.
    std::map<std::string, std::string> Queries;
    std::vector<std::string> Statements;  ///< every statement a reader ran
    /// Where readers put their rejected-rows files.
    std::string BadFileFolder = ".";

    FakeTable& AddTable(const std::string& schema, const std::string& name,
                        const std::vector<std::string>& columns, int rowCount = 3);
    const FakeTable* FindForStatement(const std::string& sql) const;
    const FakeTable* Find(const std::string& schema, const std::string& name) const;
};

class FakeHelper : public TDBHelper {
public:
    std::string QuoteName(const std::string& name) const override { return "[" + name + "]"; }
};

class FakeDictionary : public TDBDictionary {
public:
    explicit FakeDictionary(FakeDatabase& database) : database_(database) {}
    std::string GetConnectionName() const override { return "fake"; }
    std::vector<std::string> GetSchemas() override;
    std::string GetDefaultSchema() const override { return "dbo"; }
    std::vector<std::string> GetTables(const std::string& schema) override;
    std::vector<std::string> GetViews(const std::string& schema) override;
    std::vector<std::string> GetFieldTypes(const std::string& schema,
                                           const std::string& table) override;
    /// The table's primary key.
    void AfterTableInfo(TTableInfo& info) override;
    /// The columns of the table the statement names (or of the query it
    /// holds), with their database types.
    std::vector<TColumnType> ReadColumnTypes(const std::string& sql) override;
    const TDBHelper& Helper() const override { return helper_; }

private:
    std::vector<std::string> Names(const std::string& schema, bool views) const;
    FakeDatabase& database_;
    FakeHelper helper_;
};

class FakeConnection : public TDBConnection {
public:
    explicit FakeConnection(FakeDatabase& database) : database_(database) {}
    bool IsConnected() const override { return database_.Connected; }
    std::string ProviderName() const override { return "SQL Server"; }
    std::string DatabaseName() const override { return database_.Name; }
    std::vector<TFieldDef> FetchFieldDefs(const std::string& sql) override;

private:
    FakeDatabase& database_;
};

class FakeReader : public TDBReader {
public:
    explicit FakeReader(FakeDatabase& database) : database_(database) {}
    void Open() override;
    void Close() override { open_ = false; }
    void OpenFirst(std::int64_t count) override;
    void GotoIndex(std::int64_t index) override;
    bool HasNext() override;
    void Next() override;
    std::string GetColumnName(int index) const override;
    std::string_view GetValue(int index) override;
    std::string GetDescription() const override { return "From Table: " + TableName(); }
    std::string GetBadFileName() const override {
        return database_.BadFileFolder + "/" + TableName() + "_bad.csv";
    }

private:
    FakeDatabase& database_;
    const FakeTable* table_ = nullptr;
    std::vector<int> columns_;
    bool open_ = false;
};

class FakeDBObjectFactory : public TDBObjectFactory {
public:
    explicit FakeDBObjectFactory(FakeDatabase& database)
        : connection_(database), dictionary_(database) {}
    std::string DatabaseType() const override { return "MsSql"; }
    TDBConnection& Connection() override { return connection_; }
    TDBDictionary& Dictionary() override { return dictionary_; }
    std::unique_ptr<TDBHelper> NewHelper() const override { return std::make_unique<FakeHelper>(); }

private:
    FakeConnection connection_;
    FakeDictionary dictionary_;
};

class FakeDBConvertObjectFactory : public TDBConvertObjectFactory {
public:
    explicit FakeDBConvertObjectFactory(FakeDatabase& database) : database_(database) {}
    int GenericReaders = 0;

protected:
    std::unique_ptr<TDBReader> NewGenericReader() override {
        ++GenericReaders;
        return std::make_unique<FakeReader>(database_);
    }

private:
    FakeDatabase& database_;
};

/// The target: collections with their field names and the rows written to
/// them, and a journal of what writers did ("BeforeWork people",
/// "drop people", "AfterWork people").
class FakeTarget : public TMongoDictionary {
public:
    std::string Database = "warehouse";
    std::map<std::string, std::vector<std::string>> Collections;
    std::map<std::string, std::vector<std::vector<std::string>>> Documents;
    std::vector<std::string> Journal;
    /// What the run told writers of their targets' fate: "fail people",
    /// "settle people", "end run".
    std::vector<std::string> Settlements;
    /// A row whose first value is listed here fails in `Write` (in a batch:
    /// when the batch is stored).
    std::vector<std::string> RejectedKeys;
    /// A row whose first value is listed here fails in `Write` before any
    /// writer takes it, as a document with an empty field name does.
    std::vector<std::string> UntakenKeys;
    /// When above 0, writers keep rows and store them in batches of this size.
    std::size_t BatchSize = 0;
    /// Batch writers name each refused row, as the MongoDB writer does: a
    /// batch is stored in order up to the first refused row, the rest waits.
    /// Otherwise they report a batch's refused rows as one block of text.
    bool NamesRefusedRows = false;
    /// With NamesRefusedRows: a full batch's answer is settled only at the
    /// next send or FlushBatch, as when the MongoDB writer sends it in the
    /// background while the next batch fills.
    bool AnswersLater = false;
    /// After this many stored rows every write finds the server gone; -1 never.
    std::int64_t LostAfter = -1;
    /// Rows whose first value is listed here are stored but not acknowledged.
    std::vector<std::string> UnacknowledgedKeys;

    std::string GetDatabaseName() const override { return Database; }
    std::vector<std::string> GetCollections() override;
    std::vector<std::string> GetFieldNames(const std::string& collection) override;
};

/// A writer that stores each row as the list of its values, rejecting the
/// rows the target names; in batch mode it stores rows when a batch is full
/// and reports the rejected rows of the batch.
class FakeMongoWriter : public TMongoWriter {
public:
    explicit FakeMongoWriter(FakeTarget& target) : target_(target) {}

    std::string Collection;
    std::string LoadType;
    std::vector<std::string> Fields;

    std::vector<std::string> FieldNames() const override { return Fields; }
    void SetCollection(const std::string& collection) override { Collection = collection; }
    void SetLoadType(const std::string& loadType) override { LoadType = loadType; }
    void SetFieldNames(const std::vector<std::string>& names) override { Fields = names; }
    void BeforeWork() override;
    void AfterWork() override { target_.Journal.push_back("AfterWork " + Collection); }
    void FailTarget() override { target_.Settlements.push_back("fail " + Collection); }
    void SettleTarget() override { target_.Settlements.push_back("settle " + Collection); }
    void EndRun() override { target_.Settlements.push_back("end run"); }
    void BeginRecord() override { row_.clear(); }
    void SetValue(int index, std::string_view value) override;
    /// Rows are kept as text, where NULL is the empty text.
    void SetNull(int index) override { SetValue(index, {}); }
    void Write() override;
    bool IsBatch() const override { return target_.BatchSize > 0; }
    void FlushBatch() override;
    std::string GetBatchBadRows() const override { return batchBadRows_; }
    std::string GetBatchErrorText() const override { return batchErrorText_; }
    std::int64_t GetBatchErrorCount() const override { return batchErrors_; }
    std::string GetDescription() const override { return "To Collection: " + Collection; }
    std::int64_t GetWrittenCount() const override { return written_; }
    bool NamesRefusedRows() const override { return target_.NamesRefusedRows; }
    std::int64_t GetBatchQueuedCount() const override { return queued_; }
    std::int64_t GetBatchFirstPending() const override {
        return queued_ - static_cast<std::int64_t>(pending_.size());
    }
    std::vector<TRefusedRow> TakeRefusedRows() override;
    std::int64_t DiscardBatch() override;

private:
    bool IsRejected(const std::vector<std::string>& row) const;
    void Store(const std::vector<std::string>& row);
    void SendInOrder();
    /// Settles the rows sent in the background: stores them in order up to
    /// a refused one; true when one was refused.
    bool SettleSent();

    FakeTarget& target_;
    std::vector<std::string> row_;
    /// Rows not settled, in order; the first `sent_` of them are in flight.
    std::vector<std::vector<std::string>> pending_;
    std::size_t sent_ = 0;
    std::string batchBadRows_;
    std::string batchErrorText_;
    std::int64_t batchErrors_ = 0;
    std::int64_t written_ = 0;
    std::int64_t stored_ = 0;
    std::int64_t queued_ = 0;
    std::vector<TRefusedRow> refused_;
};

class FakeMongoObjectFactory : public TMongoObjectFactory {
public:
    explicit FakeMongoObjectFactory(FakeTarget& target) : target_(target) {}
    TMongoDictionary& Dictionary() override { return target_; }

private:
    FakeTarget& target_;
};

class FakeMongoConvertObjectFactory : public TMongoConvertObjectFactory {
public:
    explicit FakeMongoConvertObjectFactory(FakeTarget& target) : target_(target) {}
    std::unique_ptr<TMongoWriter> CreateDataWriter() override {
        return std::make_unique<FakeMongoWriter>(target_);
    }

private:
    FakeTarget& target_;
};

}  // namespace stilbrook::test
