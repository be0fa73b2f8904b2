#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stilbrook {

class TDataReader;

/// The rows of an item that a batch writer has not settled yet, as the
/// reader gave them, oldest first: rows the writer took and has not sent
/// (or not answered for), and rows that failed on their way to it. The row
/// loop reports each row's outcome in the rows' order once every row before
/// it is settled, so that a run in batches reports what a run row by row
/// would. Everything is kept in one buffer that is reused.
class TBatchRows {
public:
    /// The number of a row that failed before the writer took it.
    static constexpr std::int64_t kNotTaken = -1;

    /// Keeps the reader's current row: its position text and `columns`
    /// values; `number` is the writer's number for it (or kNotTaken, with the
    /// error text and message of the failure).
    void Add(std::int64_t number, TDataReader& reader, int columns, std::string_view errorText = {},
             std::string_view errorMessage = {});
    bool Empty() const { return head_ == rows_.size(); }
    std::size_t Size() const { return rows_.size() - head_; }

    /// The oldest row kept.
    std::int64_t FrontNumber() const { return rows_[head_].Number; }
    std::string_view FrontPosition() const { return Field(head_, 0); }
    std::string_view FrontErrorText() const { return Field(head_, 1 + rows_[head_].Columns); }
    std::string_view FrontErrorMessage() const { return Field(head_, 2 + rows_[head_].Columns); }
    std::vector<std::string_view> FrontValues() const;
    void PopFront();
    /// The newest row; the writer did not take it after all.
    void SetBackFailure(std::string_view errorText, std::string_view errorMessage);
    void Clear();

private:
    /// A row's fields: its position text, its values, the error text and
    /// the error message (empty unless it failed).
    struct Row {
        std::int64_t Number;
        std::size_t Start;       ///< the row's first byte in text_
        std::size_t FirstField;  ///< the row's first entry in ends_
        int Columns;
    };

    std::string_view Field(std::size_t row, int field) const;
    void AddField(std::string_view text);
    void Compact();

    std::string text_;
    std::vector<std::size_t> ends_;
    std::vector<Row> rows_;
    std::size_t head_ = 0;
};

}  // namespace stilbrook
