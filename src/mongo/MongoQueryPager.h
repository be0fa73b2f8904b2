#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mongo/BsonDocument.h"

namespace stilbrook {

class TMongoClient;
class TMongoQuery;

/// One run of the MongoDB query window's text. A find keeps its cursor open
/// and is read a page at a time, so a large collection opens at once and
/// only the page shown is held; its ".limit(n)" caps the documents over all
/// pages. Any other shell form has one answer, shown as it is.
class TMongoQueryPager {
public:
    static constexpr std::int64_t kPageSize = 25;

    explicit TMongoQueryPager(TMongoClient& client, std::int64_t pageSize = kPageSize);
    ~TMongoQueryPager();
    TMongoQueryPager(const TMongoQueryPager&) = delete;
    TMongoQueryPager& operator=(const TMongoQueryPager&) = delete;

    /// Runs `text`: a find reads its first page. Raises the client's and the
    /// parser's errors; the previous run is gone either way.
    void Start(const std::string& text);
    /// Reads the next page of a find; false, the page unchanged, when the
    /// find has no more documents.
    bool NextPage();
    /// Lets go of the find's cursor; the page shown stays.
    void Close();

    bool IsFind() const { return isFind_; }
    /// Whether a further page holds documents.
    bool HasMore() const { return next_.has_value(); }
    /// The page's documents (a find).
    const std::vector<TBsonDocument>& Documents() const { return page_; }
    /// The answer of any other form, as indented JSON.
    const std::string& Answer() const { return answer_; }
    /// 1 for the first page.
    std::int64_t PageNumber() const { return pageNumber_; }
    /// The 1-based number of the page's first document.
    std::int64_t FirstNumber() const { return (pageNumber_ - 1) * pageSize_ + 1; }

private:
    void ReadPage();
    bool ReadOne(TBsonDocument& document);

    TMongoClient& client_;
    std::int64_t pageSize_;
    std::unique_ptr<TMongoQuery> query_;
    bool isFind_ = false;
    std::int64_t limit_ = 0;
    std::int64_t read_ = 0;
    std::int64_t pageNumber_ = 0;
    std::vector<TBsonDocument> page_;
    std::optional<TBsonDocument> next_;
    std::string answer_;
};

}  // namespace stilbrook
