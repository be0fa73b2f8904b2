#pragma once

namespace stilbrook {

class TBsonDocument;

/// Fields a writer's documents get beside their row's columns: the rows of
/// the tables embedded in them. The writer calls it for each row, in the
/// order the rows come.
class TDocumentExtension {
public:
    virtual ~TDocumentExtension() = default;

    /// A row's document begins; the reader is on the row.
    virtual void BeginRow() = 0;
    /// Adds the row's further fields to its document before it is stored or
    /// shown. Raises, with the reason, for a document no server would take
    /// (larger than 16 MB): its row is then rejected.
    virtual void Complete(TBsonDocument& document) = 0;
    /// The completed document went into the batch as row `number` (the
    /// rows before `firstPending` are stored or refused), or, with `number`
    /// -1, was stored on its own.
    virtual void Sent(long long number, long long firstPending) = 0;
    /// The server refused row `number` of the batch, or (-1) the document
    /// sent on its own.
    virtual void Refused(long long number) = 0;
};

}  // namespace stilbrook
