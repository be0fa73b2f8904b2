/*
 * Queues rows as text in one shared buffer, with a list of field ends and a record per row of
 * where its text and fields begin. Rows are added at the back and read and dropped at the front.
 * The views handed out point into the buffer, so they hold only until the rows next change.
 */
#include "engine/BatchRows.h"

#include "engine/DataReader.h"

namespace stilbrook {

namespace {

/// Settled rows are cut off the front only now and then, so that keeping a
/// row costs no more than appending it.
constexpr std::size_t kCompactAfter = 4096;

}  // namespace

void TBatchRows::Add(std::int64_t number, TDataReader& reader, int columns, std::string_view errorText,
                     std::string_view errorMessage) {
    // Pushed before any field is added, so both sizes are the row's starting offsets; the row then
    // takes columns + 3 fields.
    rows_.push_back({number, text_.size(), ends_.size(), columns});
    AddField(reader.GetPositionText());
    for (int i = 0; i < columns; ++i) AddField(reader.GetValue(i));
    AddField(errorText);
    AddField(errorMessage);
}

void TBatchRows::AddField(std::string_view text) {
    text_.append(text);
    ends_.push_back(text_.size());
}

std::string_view TBatchRows::Field(std::size_t row, int field) const {
    const Row& entry = rows_[row];
    std::size_t at = entry.FirstField + static_cast<std::size_t>(field);
    // A field begins where the one before it ends: with ends 11 and 13, the second field is 2
    // characters from 11. Field 0 uses the stored start, as the buffer's first row has no earlier
    // end.
    std::size_t begin = field == 0 ? entry.Start : ends_[at - 1];
    return std::string_view(text_).substr(begin, ends_[at] - begin);
}

std::vector<std::string_view> TBatchRows::FrontValues() const {
    std::vector<std::string_view> values;
    for (int i = 0; i < rows_[head_].Columns; ++i) values.push_back(Field(head_, 1 + i));
    return values;
}

void TBatchRows::SetBackFailure(std::string_view errorText, std::string_view errorMessage) {
    // The error fields are the buffer's last two (they were empty).
    Row& row = rows_.back();
    row.Number = kNotTaken;
    ends_.resize(ends_.size() - 2);
    text_.resize(ends_.back());
    AddField(errorText);
    AddField(errorMessage);
}

// With 10000 rows held, compacting runs once 5000 are settled, so it never moves more rows than it
// drops.
void TBatchRows::PopFront() {
    ++head_;
    if (Empty()) {
        Clear();
    } else if (head_ >= kCompactAfter && head_ * 2 >= rows_.size()) {
        Compact();
    }
}

void TBatchRows::Clear() {
    text_.clear();
    ends_.clear();
    rows_.clear();
    head_ = 0;
}

void TBatchRows::Compact() {
    // Both cuts must be read before the erasures, while the head still indexes the first row kept.
    std::size_t textCut = rows_[head_].Start;
    std::size_t fieldCut = rows_[head_].FirstField;
    text_.erase(0, textCut);
    ends_.erase(ends_.begin(), ends_.begin() + static_cast<std::ptrdiff_t>(fieldCut));
    for (auto& end : ends_) end -= textCut;
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(head_));
    for (auto& row : rows_) {
        row.Start -= textCut;
        row.FirstField -= fieldCut;
    }
    head_ = 0;
}

}  // namespace stilbrook
