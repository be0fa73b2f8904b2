#include "mongo/MongoQueryPager.h"

#include <algorithm>

#include "mongo/MongoQuery.h"
#include "mongo/MongoQueryRunner.h"

namespace stilbrook {

TMongoQueryPager::TMongoQueryPager(TMongoClient& client, std::int64_t pageSize)
    : client_(client), pageSize_(std::max<std::int64_t>(pageSize, 1)) {}

TMongoQueryPager::~TMongoQueryPager() = default;

void TMongoQueryPager::Start(const std::string& text) {
    query_.reset();
    page_.clear();
    next_.reset();
    answer_.clear();
    read_ = 0;
    pageNumber_ = 0;
    isFind_ = TMongoQueryRunner::IsFindText(text);
    if (!isFind_) {
        std::vector<std::string> output;
        TMongoQueryRunner::RunQueryText(client_, text, output, 0);
        if (!output.empty()) answer_ = output.front();
        return;
    }
    query_ = TMongoQueryRunner::StartFind(client_, text, limit_);
    ReadPage();
}

bool TMongoQueryPager::NextPage() {
    if (!next_ || !query_) return false;
    ReadPage();
    return true;
}

void TMongoQueryPager::Close() {
    query_.reset();
    next_.reset();
}

void TMongoQueryPager::ReadPage() {
    std::vector<TBsonDocument> page;
    if (next_) {
        page.push_back(std::move(*next_));
        next_.reset();
    }
    TBsonDocument document;
    while (static_cast<std::int64_t>(page.size()) < pageSize_ && ReadOne(document)) page.push_back(std::move(document));
    // One document more tells whether a next page exists; it opens that page.
    if (static_cast<std::int64_t>(page.size()) == pageSize_ && ReadOne(document)) next_ = std::move(document);
    page_ = std::move(page);
    ++pageNumber_;
}

bool TMongoQueryPager::ReadOne(TBsonDocument& document) {
    if (limit_ > 0 && read_ >= limit_) return false;
    if (!query_->Next(document)) return false;
    ++read_;
    return true;
}

}  // namespace stilbrook
