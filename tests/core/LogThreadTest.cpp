// Eight threads logging at once: every line comes out after the flush, each thread's in order.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"

namespace {

TEST(LogThreads, EightWorkersLoseNothingAndKeepTheirOrder) {
    Orv::ResetEngineStateForTests();
    Orv::RegisterMainThread();
    constexpr int kThreads = 8;
    constexpr int kLines = 12;

    testing::internal::CaptureStdout();
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                const std::string text =
                    std::string("t").append(std::to_string(t)).append(" line ").append(std::to_string(i));
                if (i % 3 == 0)
                    LogError(text);
                else
                    Log(text);
            }
        });
    // The main thread flushes while the workers are still printing.
    for (int i = 0; i < 5; ++i) {
        // Flushing while workers are still queueing must neither drop nor reorder entries that
        // arrive during a flush.
        FlushPrintQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (auto& w : workers) w.join();
    FlushPrintQueue();
    const std::string out = testing::internal::GetCapturedStdout();

    // Each thread's line index must be exactly one more than its previous line's; map entries
    // start at 0 on first use.
    std::map<int, int> next;  // thread -> next expected line
    std::istringstream lines(out);
    std::string line;
    int total = 0;
    while (std::getline(lines, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(t(\d+) line (\d+))"))) << line;
        const int thread = std::stoi(m[1]), index = std::stoi(m[2]);
        EXPECT_EQ(index, next[thread]) << "thread " << thread << " out of order";
        next[thread] = index + 1;
        ++total;
    }
    // No lines were lost or duplicated, and every thread reached its last index, 12.
    EXPECT_EQ(total, kThreads * kLines);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines);
}

}  // namespace
