#pragma once

#include <string>
#include <utility>
#include <vector>

namespace stilbrook {

class TLogAppender;

/// Holds the lines that the thread that made it appends to any log, and
/// writes them as one block when it ends, so that items loaded side by side
/// on threads of their own report one after another, each in one piece.
/// Blocks end one at a time; a block ended while another thread writes
/// lines of its own waits for nothing but the block before it. Blocks nest:
/// an inner block's lines go to the outer one.
class TLogBlock {
public:
    TLogBlock();
    /// Writes what it holds.
    ~TLogBlock();
    TLogBlock(const TLogBlock&) = delete;
    TLogBlock& operator=(const TLogBlock&) = delete;

    /// Writes what it holds now, and goes on holding.
    void Flush();
    /// The calling thread's innermost block; none when it has none.
    static TLogBlock* Current();
    void Hold(TLogAppender* appender, const std::string& text) { lines_.emplace_back(appender, text); }

private:
    TLogBlock* outer_;
    std::vector<std::pair<TLogAppender*, std::string>> lines_;
};

}  // namespace stilbrook
