#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "log/LogAppender.h"
#include "log/LogBlock.h"

namespace stilbrook {
namespace {

class Recording : public TLogAppender {
public:
    void Write(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

TEST(LogBlockTest, ThreadsThatWriteAtOnceReportEachInOnePiece) {
    Recording log;
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            for (int item = 0; item < 3; ++item) {
                TLogBlock block;
                for (int i = 0; i < kLines; ++i) log.Append(std::to_string(t) + "/" + std::to_string(item));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(log.lines.size(), static_cast<std::size_t>(kThreads * 3 * kLines));
    for (std::size_t start = 0; start < log.lines.size(); start += kLines) {
        for (std::size_t i = start; i < start + kLines; ++i) ASSERT_EQ(log.lines[i], log.lines[start]) << i;
    }
}

TEST(LogBlockTest, AnInnerBlockGoesToTheOuterOneAndNothingWaitsOutsideABlock) {
    Recording log;
    log.Append("before");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"before"}));
    {
        TLogBlock outer;
        log.Append("outer 1");
        {
            TLogBlock inner;
            log.Append("inner");
        }
        EXPECT_EQ(log.lines.size(), 1u) << "held until the outer block ends";
        log.Append("outer 2");
        outer.Flush();
        EXPECT_EQ(log.lines, (std::vector<std::string>{"before", "outer 1", "inner", "outer 2"}));
        log.Append("outer 3");
    }
    EXPECT_EQ(log.lines.back(), "outer 3");
    EXPECT_EQ(TLogBlock::Current(), nullptr);
}

}  // namespace
}  // namespace stilbrook
