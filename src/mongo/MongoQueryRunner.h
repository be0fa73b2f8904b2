#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace stilbrook {

class TMongoClient;
class TMongoQuery;

/// Runs the text a user types in the MongoDB query window: a find in the
/// shell's form ("db.orders.find({...}, {...}).limit(3)") or one of the
/// other common shell forms, answering each document as indented JSON.
class TMongoQueryRunner {
public:
    /// The parts of a find text.
    struct TFindText {
        std::string Collection;
        std::string Filter;
        std::string Selector;
        /// From ".limit(n)"; 0 when there is none.
        std::int64_t Limit = 0;
        /// From ".sort({...})"; empty when there is none.
        std::string Sort;
        /// From ".skip(n)"; 0 when there is none.
        std::int64_t Skip = 0;
    };

    /// Fills `output` and returns the number of documents of a find (0 for
    /// the other forms). `mostDocuments` above 0 caps the documents read.
    static std::int64_t RunQueryText(TMongoClient& client, const std::string& text,
                                     std::vector<std::string>& output, std::int64_t mostDocuments);

    /// Splits a find text into collection, filter, selector, limit, sort
    /// and skip.
    static TFindText ParseFindText(const std::string& text);
    /// Parses a find text, logs its parts and starts its query; `limit`
    /// receives its ".limit(n)", which the reader applies (0: none).
    static std::unique_ptr<TMongoQuery> StartFind(TMongoClient& client, const std::string& text, std::int64_t& limit);
    /// Whether `RunQueryText` runs the text as a find.
    static bool IsFindText(const std::string& text);

private:
    static std::int64_t RunFind(TMongoClient& client, const std::string& text,
                                std::vector<std::string>& output, std::int64_t mostDocuments);
    static std::string RunShellForm(TMongoClient& client, const std::string& text);
};

}  // namespace stilbrook
