#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/ConfigSettings.h"
#include "engine/DataWriter.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoBatch.h"
#include "mongo/MongoClient.h"
#include "mongo/ObjectIdSource.h"
#include "mongo/ResumePoint.h"
#include "parsing/IsoDateText.h"

namespace stilbrook {

class TDateFormatParser;
class TMongoConnection;
class TDocumentExtension;
class TStagingCollection;
class TTargetLease;
class TTargetLock;
struct TLoadTarget;

/// The writer of a collection destination: turns each row's text values into
/// typed BSON values and inserts one document per row.
///
/// A value's type comes first from its column's source kind when the reader
/// gave one: integers as int64, bit as boolean, float and real as double,
/// exact decimals as double or Decimal128 ("Convert"/"DecimalAs"), binary as
/// its hex text or its bytes ("BinaryAs"), GUIDs as UUIDs, times as text.
/// Dates, text and unknown kinds are typed by their text: embedded documents
/// and arrays for JSON text, the whole-text wrappers NumberInt(...),
/// NumberLong(...) and ISODate(...), braced GUIDs as UUIDs; any other text
/// by what the first non-empty value of its field looked like (a date
/// layout, a 64-bit integer, a double, a boolean, or text), a number only
/// when it gives back the very text it was read from.
/// That decision is kept per collection and field name (ignoring case) for
/// the writer's life, which spans every item of a session. A later value
/// that does not fit its field's kind is stored as the text it is, so
/// nothing is lost.
///
/// NULL (`SetNull`) is stored as null. The empty text is a value of its own
/// (''): it is stored as the empty string, or as no bytes for a binary
/// column stored as bytes, and it decides no field's kind.
///
/// A row whose server cannot be reached is tried again after growing pauses
/// ("Convert"/"WriteRetries" and "WriteRetryPauseMs" of TConfigSettings),
/// then raises EConnectionLost; a row the server refuses raises
/// EMongoCommandError at once. Each row gets its "_id" before the first
/// attempt, so a retry never stores it twice.
///
/// With "Convert"/"MongoBatchSize" above 1 the writer is a batch writer:
/// documents collect into one ordered insert of up to that many documents
/// (or 16 MB). The server stops an ordered insert at the first document it
/// refuses; that row is listed by `TakeRefusedRows` and the rest wait for the
/// next send, so every row is stored or refused in its order, as when each
/// is sent on its own. A lost connection is tried again as for one row: the
/// documents the server had already stored are found by their "_id" first.
///
/// A full batch is sent on a thread of its own while the row loop fills the
/// next one; its rows stay pending (`GetBatchFirstPending`) until the next
/// send or `FlushBatch` has its answer. Only that thread uses the client
/// while the insert is in flight: everything else that reaches the server
/// waits for it first.
///
/// A "Replace" load writes into a staging collection (TStagingCollection)
/// and puts it in place of the collection when the last item into it has
/// verified (`SettleTarget`); a failed or stopped load drops it, and the
/// collection stays as it was. With "Convert"/"AtomicReplace" off, or for a
/// collection renaming cannot replace, the collection is emptied first.
///
/// From `BeforeWork` to `AfterWork` (or `SettleTarget` for a staged load)
/// the writer holds the user's lock of its collection (TTargetLock), so that
/// a second run into the same collection fails before it drops or writes
/// anything. The lock goes when the writer moves to another collection or is
/// destroyed, too.
class TMongoWriter : public TDataWriter {
public:
    TMongoWriter();
    ~TMongoWriter() override;

    /// The logged-on connection (not owned).
    void SetConnection(TMongoConnection* connection) { connection_ = connection; }
    /// Another collection than the one locked lets the lock go.
    virtual void SetCollection(const std::string& collection);
    /// "Append", "Replace" or "Merge" (compared ignoring case); empty appends.
    virtual void SetLoadType(const std::string& loadType) { loadType_ = loadType; }
    /// For a "Merge" load: the fields of the key (as the field map names
    /// them), and whether "_id" is the key's value (one field: the value;
    /// several: a document of them in key order) or an ObjectId kept beside
    /// a unique index on the key fields.
    void SetMergeKey(const std::vector<std::string>& keyFields, bool idFromKey);
    bool Upserts() const override { return merging_; }
    /// Each row's document is shown in the log, as the collection would
    /// store it, and nothing reaches the server: no lock, no lease, no drop,
    /// no index, no write.
    void SetPreview(bool preview) { preview_ = preview; }
    /// The part of the collection's load this process shares with the other
    /// processes of its job ("job night, range 2 of 4"), empty for the whole
    /// of it: the processes of one job hold claims of their own, which keep
    /// out a second run of the same part and any run of the whole.
    void SetShare(const std::string& share) { share_ = share; }
    /// For a range of a "Replace" whose ranges are loaded side by side: its
    /// rows go into `collection`, which the run made for every range and
    /// puts in place once all have verified; this writer neither empties
    /// nor settles anything. Empty: the writer's own load.
    void WriteRangeInto(const std::string& collection) { rangeInto_ = collection; }
    /// What completes each row's document (the tables embedded in it), for
    /// the items to come; none when null (not owned).
    void SetExtension(TDocumentExtension* extension) { extension_ = extension; }
    /// Receives each previewed document's shell JSON as well as the log
    /// (the wizard shows them on its summary page); none when empty.
    using TDocumentSink = std::function<void(const std::string& json)>;
    void SetPreviewSink(TDocumentSink sink) { previewSink_ = std::move(sink); }
    /// For the next item (`resume=1`): an "Append" or "Replace" load goes on
    /// from where a run that stopped left it. At its start the documents
    /// that run wrote after the point are removed, and a staged "Replace"
    /// goes on in the staging collection it left; none: the load starts as
    /// always.
    void ResumeAfter(std::optional<TResumePoint> point) { resume_ = std::move(point); }
    /// A staged "Replace" whose checkpoint is kept: should the load fail or
    /// stop, its staging collection stays for `resume=1` to go on with.
    void KeepStagingForResume(bool keep) { keepStaging_ = keep; }
    /// For a "Merge" load that has started: a row of the source's keys (the
    /// key fields' texts in key order) as a document of a collection of
    /// keys, {_id: the key as the collection holds it}. It is typed as the
    /// row's own document is, so that the two compare equal.
    TBsonDocument KeyDocument(const std::vector<std::string_view>& values);
    /// The key of a stored document as `KeyDocument` makes it ({_id: key});
    /// false when the document lacks a key field.
    bool KeyDocumentOf(const TBsonDocument& stored, TBsonDocument& key) const;
    /// The document a row makes as the collection holds it, to compare the
    /// collection with its source, appended to `into` as its BSON bytes:
    /// typed as `Write` types it, a "Merge" load's "_id" from its key in
    /// front, and no "_id" where the writer would give the row a new
    /// ObjectId. `values[i]` is column i's text, none for NULL. Writes
    /// nothing; raises for a value `SetValue` refuses. Between items only:
    /// it fills the row's document as `SetValue` does.
    void AppendStoredDocument(const std::vector<std::optional<std::string_view>>& values, std::string& into);
    const std::vector<std::string>& KeyFields() const { return keyFields_; }
    /// Renews the collection's lease when due: for long work on the
    /// collection between rows (carrying deletes over).
    void KeepTarget();
    bool IdFromKey() const { return idFromKey_; }
    /// Whether each document's "_id" comes from its row (a column mapped to
    /// "_id", or a merge's key) rather than from the writer.
    bool IdFromRows() const { return hasIdColumn_ || (merging_ && idFromKey_); }
    TUpsertCounts GetUpsertCounts() const override { return upserts_; }
    /// The field of each column ("/" written "_", "." a path into embedded
    /// documents, TFieldPaths); raises for a map that would lose a column or
    /// that MongoDB cannot store. Starts a new document.
    virtual void SetFieldNames(const std::vector<std::string>& names);

    std::vector<std::string> FieldNames() const override { return fieldNames_; }
    /// Each column's source kind; the "Convert" settings DecimalAs and
    /// BinaryAs are read here, once an item.
    void SetColumnKinds(const std::vector<TColumnKind>& kinds) override;
    /// A run begins: every collection may be replaced once again.
    void BeginRun() override;
    /// Takes the collection's lock, unless held already, raising ETargetBusy
    /// when another run holds it; then, for a "Replace" load that no earlier
    /// item of the run started, makes its staging collection (or drops the
    /// collection), and starts a new document.
    void BeforeWork() override;
    /// Lets the collection's lock go, unless a staged load waits to settle.
    void AfterWork() override;
    void FailTarget() override;
    void SettleTarget() override;
    void EndRun() override;
    /// Whether the writer holds the lock of its collection.
    bool HoldsLock() const;
    /// Starts the row's document, with a new ObjectId "_id" in front unless a
    /// column is named "_id"; renews the collection's lease when due.
    void BeginRecord() override;
    void SetValue(int index, std::string_view value) override;
    void SetNull(int index) override;
    /// Inserts the row's document, or adds it to the batch (sent when full).
    /// Raises for a document no server would take (an empty key in a document
    /// read from a value's text) in either mode, before it is taken.
    void Write() override;
    bool IsBatch() const override { return batchSize_ > 1 && !preview_; }
    /// Sends every document of the batch, up to the first one refused.
    void FlushBatch() override;
    bool NamesRefusedRows() const override { return true; }
    std::int64_t GetBatchQueuedCount() const override { return queued_; }
    std::int64_t GetBatchFirstPending() const override;
    std::vector<TRefusedRow> TakeRefusedRows() override;
    std::int64_t DiscardBatch() override;
    std::int64_t GetWrittenCount() const override { return writtenCount_; }
    std::int64_t GetUnacknowledgedCount() const override { return unacknowledged_; }
    /// The documents written into the collection so far (its staging
    /// collection during a staged load), by the server's "count" command;
    /// raises when the server cannot answer.
    std::int64_t CountDocuments();
    std::int64_t GetWrittenSinceEmptied() const override;
    std::int64_t CountTarget() override { return CountDocuments(); }
    std::string GetDescription() const override { return "To Collection: " + collection_; }

    /// The regional decimal separator of float values (the user's by default).
    void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }

    void DropCollectionIfNeed();
    void NewDocument() { document_ = TBsonDocument(); }
    const TBsonDocument& Document() const { return document_; }
    const std::string& Collection() const { return collection_; }
    /// Where rows go: the staging collection of a staged load, else the
    /// collection.
    const std::string& WriteCollection() const { return writeCollection_; }

private:
    enum class NumberKind { Unknown, Int64, Float, Bool, NotNumber };
    /// What was decided for one field name.
    struct FieldKind {
        bool DateKnown = false;
        std::string DateLayout;  ///< empty: not a date
        /// The quick reading of the layout, when it is one the reader writes.
        std::optional<TIsoDateText> IsoDate;
        NumberKind Number = NumberKind::Unknown;
    };
    struct Column {
        /// The key in its document: the last part of a dotted field name.
        std::string Key;
        FieldKind* Kind = nullptr;
        /// The embedded document the key lives in (an index in `nests_`),
        /// -1 for the row's document.
        int Nest = -1;
        TColumnKind Source = TColumnKind::Unknown;
        /// A field of a "Merge" load's key.
        bool IsKey = false;
    };
    /// An embedded document that dotted field names fill ("a" of "a.b").
    struct Nest {
        std::string Name;
        /// The nest it lives in, -1 for the row's document.
        int Parent = -1;
        /// Its fields of the current row; closed into its parent by `Write`.
        TBsonDocument Document;
    };

    class TNestScope;

    Column& ColumnAt(int index);
    TMongoClient& Client() const;
    void LockTarget();
    /// Lets the collection go: its lease, then its lock.
    void ReleaseTarget();
    /// Takes the lease, unless the user may not write "stilbrook.locks".
    void TakeLease(TMongoClient& client, const TLoadTarget& target);
    /// Renews the lease when a third of its length has passed.
    void RenewLease();
    /// The first start of a "Replace" load in the run: a staging collection,
    /// or the collection emptied.
    void StartReplace();
    /// Drops the staging collection of a load that will not be put in place,
    /// or keeps it for `resume=1`.
    void AbandonStaging(const std::string& why);
    /// The start of a "Replace" that `resume_` continues: in the staging
    /// collection the stopped run left, or in the collection it emptied.
    void ResumeReplace();
    /// The start of an "Append" that `resume_` continues.
    void ResumeAppend();
    /// Removes from `collection` the documents after `resume_`'s key (and
    /// for an "Append" made since its run began); answers how many.
    std::int64_t RemoveAfterResumePoint(const std::string& collection, bool append);
    /// The filter of the documents whose key comes after `resume_`'s.
    TBsonDocument AfterResumeKey();
    /// Before the writer starts on the next item: keeps what it wrote into
    /// the collection it emptied, for a later item into the same one.
    void NoteLeftCollection();
    void EnsureId();
    void CheckDocument() const;
    /// Stores the completed document, or adds it to the batch.
    void WriteDocument();
    void WriteOne();
    void AddToBatch(const TBsonDocument& document);
    /// A "Merge" row: {q: its key, u: the document, upsert: true}, valid
    /// until the next row.
    const TBsonDocument& MergeStatement();
    void AppendKeyFilter(_bson_t* filter) const;
    /// The filter that finds the document of the row's key: {_id: key}, or
    /// the key fields themselves beside ObjectIds.
    TBsonDocument KeyFilter() const;
    void WriteOneMerged(const TBsonDocument& statement);
    /// The row's document as it would be stored, shown in the log.
    void ShowDocument();
    /// The key fields of a "Merge" load checked against the field map, and
    /// for ObjectId "_id"s their unique index made.
    void StartMerge();
    /// The checks of `StartMerge` that need no server.
    void CheckMergeKey();
    void EnsureKeyIndex(TMongoClient& client);
    /// Marks the columns of the key fields (and finds them in key order).
    void MarkKeyColumns();
    /// One ordered send of the documents (or merge statements) given.
    TMongoClient::TInsertOutcome Send(TMongoClient& client, const std::vector<const _bson_t*>& documents);
    /// Settles the insert in flight, then sends what waits on the sending
    /// thread, unless a row was refused: the row loop hears of that first.
    void SendInBackground();
    /// Moves the filling batch behind the documents still to be sent.
    void QueueForSending();
    /// Waits for the insert in flight and settles its answer; true when it
    /// refused a row.
    bool SettleInFlight();
    /// Lets the insert in flight finish, so that the client is free.
    void WaitForInFlight() const;
    /// Ordered inserts of the documents to be sent until all are stored or
    /// one is refused (true).
    bool SendNow();
    /// Counts the stored front of the documents sent and names the refused
    /// one; true when a row was refused.
    bool Settle(TMongoClient::TInsertOutcome& outcome);
    /// After a lost connection: waits, then drops the documents to be sent
    /// that the server stored before it went away. Raises EConnectionLost
    /// when the server stays out of reach through every retry.
    void RecoverBatch(std::string reason);
    bool SettleStoredPrefix(TMongoClient& client, std::string& reason);
    void RetryLostInsert(TMongoClient& client, std::string reason);
    /// Calls `attempt` after growing pauses until it answers true (it sets
    /// the reason when it answers false); raises EConnectionLost when the
    /// server stays out of reach through every retry.
    void RetryWhileLost(TMongoClient& client, std::string reason,
                        const std::function<bool(std::string& reason)>& attempt);
    bool RetryInsert(TMongoClient& client, std::string& reason);
    void BindColumns();
    /// The nest `name` inside `parent`, made when new.
    int NestOf(int parent, const std::string& name);
    /// Puts the row's embedded documents in place, innermost first.
    void CloseNests();
    void CloseNest(int nest, TBsonDocument& into);
    /// Types the value by its column's source kind; false when the kind
    /// leaves it to the text.
    bool SetBySource(const Column& column, std::string_view value);
    bool SetText(const std::string& key, std::string_view value);
    void SetDecimal(const std::string& key, std::string_view value);
    void SetBinary(const std::string& key, std::string_view value);
    bool SetExplicitValue(const std::string& key, std::string_view value);
    void SetByKind(const std::string& key, FieldKind& kind, std::string_view value);
    void Classify(FieldKind& kind, std::string_view value);
    bool SetDate(const std::string& key, const FieldKind& kind, std::string_view value);
    bool SetNumber(const std::string& key, NumberKind kind, std::string_view value);
    void SetJsonArray(const std::string& key, std::string_view value);

    TMongoConnection* connection_ = nullptr;
    std::string collection_;
    /// `collection_`, or the staging collection's name while one is loaded.
    std::string writeCollection_;
    std::unique_ptr<TStagingCollection> staging_;
    std::string loadType_;
    std::vector<std::string> keyFields_;
    /// The columns of `keyFields_`, in key order, and their names in "_id".
    std::vector<int> keyColumns_;
    std::vector<std::string> keyNames_;
    /// Reused from row to row by `MergeStatement`.
    TBsonDocument statement_;
    bool idFromKey_ = true;
    /// Set by BeforeWork for a "Merge" load.
    bool merging_ = false;
    bool preview_ = false;
    TDocumentSink previewSink_;
    std::optional<TResumePoint> resume_;
    bool keepStaging_ = false;
    TUpsertCounts upserts_;
    /// For a "Merge" load: the documents the collection held when the item
    /// started, and the inserts counted then.
    std::int64_t heldBefore_ = -1;
    std::int64_t insertedBefore_ = 0;
    std::vector<std::string> fieldNames_;
    std::vector<Column> columns_;
    /// In the order of their first field; a nest comes after its parent.
    std::vector<Nest> nests_;
    bool hasIdColumn_ = false;
    std::int64_t writtenCount_ = 0;
    /// The documents in flight when the server was given up on (this item).
    std::int64_t unacknowledged_ = 0;
    /// `writtenCount_` when the collection was last emptied in this run; -1
    /// after a start that did not empty it.
    std::int64_t emptiedAt_ = -1;
    /// The documents a resumed load found in the collection it goes on
    /// with, counted as written since it was emptied.
    std::int64_t resumedKept_ = 0;
    /// The collections this run started, each with the documents written
    /// into it since the run emptied it (-1: not emptied by this run).
    std::unordered_map<std::string, std::int64_t> startedThisRun_;
    TBsonDocument document_;
    std::string share_;
    std::string rangeInto_;
    TDocumentExtension* extension_ = nullptr;
    /// A merged row's document with its "_id" in front, reused row to row.
    TBsonDocument stored_;
    std::unique_ptr<TDateFormatParser> dateParser_;
    /// Lower-cased collection and field name -> the field's kind; nodes stay
    /// put, so columns point into it.
    std::unordered_map<std::string, FieldKind> kinds_;
    char decimalSeparator_ = '.';
    TConfigSettings::TDecimalAs decimalAs_ = TConfigSettings::TDecimalAs::Auto;
    bool binaryAsBytes_ = false;
    /// The bytes of a binary value, reused from row to row.
    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<TTargetLock> lock_;
    /// The claim on the collection in the target database, held with `lock_`.
    std::unique_ptr<TTargetLease> lease_;
    /// Documents per insert; 1 sends each row on its own.
    int batchSize_ = 1;
    /// The documents written since the last send.
    TMongoBatch batch_;
    TObjectIdSource objectIds_;
    std::int64_t queued_ = 0;
    std::vector<TRefusedRow> refused_;
    /// The row's document holds a document or array parsed from its text,
    /// whose keys nothing else has checked.
    bool parsedParts_ = false;
    /// The documents sent and not yet settled, and the insert in flight.
    /// Last, so that it is destroyed first: its destructor waits for the
    /// sending thread, which uses the members above.
    struct TSending {
        /// Sent, or to be sent next; the front of them is row number `First`.
        TMongoBatch Documents;
        std::int64_t First = 0;
        /// The answer of the insert in flight; not valid when none is.
        std::future<TMongoClient::TInsertOutcome> Reply;
    };
    std::unique_ptr<TSending> sending_;
};

}  // namespace stilbrook
