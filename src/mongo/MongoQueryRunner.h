#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stilbrook {

class TMongoClient;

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
    };

    /// Fills `output` and returns the number of documents of a find (0 for
    /// the other forms). `mostDocuments` above 0 caps the documents read.
    static std::int64_t RunQueryText(TMongoClient& client, const std::string& text,
                                     std::vector<std::string>& output, std::int64_t mostDocuments);

    /// Splits a find text into collection, filter, selector and limit.
    static TFindText ParseFindText(const std::string& text);

private:
    static std::int64_t RunFind(TMongoClient& client, const std::string& text,
                                std::vector<std::string>& output, std::int64_t mostDocuments);
    static std::string RunShellForm(TMongoClient& client, const std::string& text);
};

}  // namespace stilbrook
