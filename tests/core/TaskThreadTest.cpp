// The worker pool: ids, completion, collection, shutdown with work outstanding, and a work item
// that throws. Run under ThreadSanitizer as well; no assertion waits on a clock. A watchdog ends
// the program when a test stops making progress, so a missed wake-up fails in seconds instead
// of hanging until ctest's timeout.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/EngineState.h"
#include "core/Fatal.h"
#include "core/Log.h"
#include "core/CrashLog.h"
#include "core/Task.h"

namespace taskrecords {

// Returns value + 1 as its pointer-sized result.
struct AddOne {
    intptr_t value;
};
void* RunTask(AddOne& record) { return reinterpret_cast<void*>(record.value + 1); }

// A record that must be copy-constructed (it holds a text); returns a new copy of the text.
struct Echo {
    std::string text;
};
void* RunTask(Echo& record) { return new std::string(record.text); }

// Trivially copyable but too wide to travel inline: copied to the heap like any large record.
struct Wide {
    intptr_t values[8];
};
void* RunTask(Wide& record) {
    intptr_t sum = 0;
    for (intptr_t v : record.values) sum += v;
    return reinterpret_cast<void*>(sum);
}

// Lets the test hold workers inside a work item until it opens the gate.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    bool open = false;

    void Enter() {
        std::unique_lock<std::mutex> lock(mutex);
        ++entered;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void WaitUntilEntered(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this, count] { return entered >= count; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// Waits at the gate, then counts itself as run.
struct Gated {
    Gate* gate;
    std::atomic<int>* runs;
};
void* RunTask(Gated& record) {
    if (record.gate) record.gate->Enter();
    ++*record.runs;
    return record.runs;
}

// Counts runs and destructions of the pool's copy (not of the caller's original).
struct Tracked {
    std::atomic<int>* runs;
    std::atomic<int>* copiesDestroyed;
    bool isCopy = false;

    Tracked(std::atomic<int>* runs, std::atomic<int>* destroyed) : runs(runs), copiesDestroyed(destroyed) {}
    Tracked(const Tracked& other) : runs(other.runs), copiesDestroyed(other.copiesDestroyed), isCopy(true) {}
    ~Tracked() {
        if (isCopy) ++*copiesDestroyed;
    }
};
void* RunTask(Tracked& record) {
    ++*record.runs;
    return nullptr;
}

// Takes the fatal path on the worker, or throws something that is not a standard exception.
struct Throws {
    bool standard;
};
void* RunTask(Throws& record) {
    if (record.standard) FatalError("worker broke");
    throw 42;
}

}  // namespace taskrecords

namespace {

using namespace taskrecords;

// Ends the process with a message naming the test when the test has not finished within
// `limit`: a wake-up the pool missed leaves a wait that nothing ends. Not a timing assertion:
// the limit is far above any test's run time even under ThreadSanitizer, and only a hang reaches
// it. The process has to end: the hung thread cannot be interrupted.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) : thread([this, limit] { Watch(limit); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        changed.notify_all();
        thread.join();
    }

private:
    void Watch(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex);
        if (changed.wait_for(lock, limit, [this] { return finished; })) return;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf(stderr, "%s.%s has not finished after %lld s: a worker or waiter missed a wake-up.\n",
                     test ? test->test_suite_name() : "?", test ? test->name() : "?",
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    std::thread thread;  // last: starts once the members it reads exist
};

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ORV_HEADLESS", "1", 1);  // the fatal path's popup must not block
        Orv::RegisterMainThread();
        orv::CrashLog::ClearPendingFatalForTests();
        orv::Task::ResetForTests();
    }
    void TearDown() override {
        if (started) orv::Task::Shutdown();
        orv::Task::ResetForTests();
    }
    void Start() {
        orv::Task::Init();
        started = true;
    }
    void Stop() {
        orv::Task::Shutdown();
        started = false;
    }
    static void WaitUntilDone(int64_t id) {
        while (!orv::Task::IsDone(id)) std::this_thread::yield();
    }
    static std::string LastError() {
        orv::RingBuffer<std::string> errors = orv::Debug::CopyErrorHistory();
        return errors.Count() ? errors.At(errors.Count() - 1) : "";
    }
    // The n-th newest console line (0 = newest).
    static std::string RecentLine(uint32_t n) {
        auto& history = orv::CommandConsole::PrintHistory();
        return history.At(history.Count() - 1 - n);
    }

    bool started = false;
    Watchdog watchdog{std::chrono::seconds(20)};  // covers SetUp, the body and TearDown
};

TEST_F(TaskTest, IdsCountFromZeroAcrossRecordTypes) {
    Start();
    int64_t first = orv::Task::Start(AddOne{41});
    int64_t second = orv::Task::Start(Echo{"hello"});
    int64_t third = orv::Task::Start(AddOne{1});
    int64_t fourth = orv::Task::Start(Wide{{1, 2, 3, 4, 5, 6, 7, 8}});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 2);
    EXPECT_EQ(fourth, 3);

    EXPECT_EQ(reinterpret_cast<intptr_t>(orv::Task::GetResult(first)), 42);
    auto* text = static_cast<std::string*>(orv::Task::GetResult(second));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "hello");
    delete text;
    EXPECT_EQ(reinterpret_cast<intptr_t>(orv::Task::GetResult(third)), 2);
    EXPECT_EQ(reinterpret_cast<intptr_t>(orv::Task::GetResult(fourth)), 36);
}

TEST_F(TaskTest, GetResultWaitsForTheWork) {
    Start();
    Gate gate;
    std::atomic<int> runs{0};
    int64_t id = orv::Task::Start(Gated{&gate, &runs});
    gate.WaitUntilEntered(1);
    EXPECT_FALSE(orv::Task::IsDone(id));

    std::thread opener([&gate] { gate.Open(); });
    void* result = orv::Task::GetResult(id);
    opener.join();
    EXPECT_EQ(result, &runs);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_FALSE(orv::Task::IsDone(id)) << "a collected task names no task";
}

TEST_F(TaskTest, IsDoneOnlyAfterWorkAndCleanup) {
    Start();
    std::atomic<int> runs{0}, destroyed{0};
    int64_t id = orv::Task::Start(Tracked(&runs, &destroyed));
    WaitUntilDone(id);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(orv::Task::GetResult(id), nullptr);
}

TEST_F(TaskTest, ManyTasksEachGiveTheirOwnResult) {
    Start();
    constexpr int kTasks = 2000;
    std::vector<int64_t> ids;
    for (int i = 0; i < kTasks; ++i) ids.push_back(orv::Task::Start(AddOne{i * 3}));
    // Collected out of start order: every result still belongs to its own task.
    for (int i = kTasks - 1; i >= 0; --i)
        ASSERT_EQ(reinterpret_cast<intptr_t>(orv::Task::GetResult(ids[i])), i * 3 + 1) << "task " << i;
}

TEST_F(TaskTest, UnknownIdsAreReported) {
    Start();
    EXPECT_FALSE(orv::Task::IsDone(12345));
    EXPECT_EQ(orv::Task::GetResult(12345), nullptr);
    EXPECT_EQ(LastError(), "Could not find a task with ID: 12345.");

    int64_t id = orv::Task::Start(AddOne{0});
    orv::Task::GetResult(id);
    EXPECT_EQ(orv::Task::GetResult(id), nullptr);
    EXPECT_EQ(LastError(), "Could not find a task with ID: " + std::to_string(id) + ".");
}

TEST_F(TaskTest, TasksStartedBeforeInitWaitForThePool) {
    int64_t id = orv::Task::Start(AddOne{6});
    EXPECT_FALSE(orv::Task::IsDone(id));
    // With no workers the wait could never end: refused, and the task kept.
    EXPECT_EQ(orv::Task::GetResult(id), nullptr);
    EXPECT_EQ(LastError(), "Task 0 cannot finish: the worker threads are not running.");

    Start();
    EXPECT_EQ(reinterpret_cast<intptr_t>(orv::Task::GetResult(id)), 7);
}

TEST_F(TaskTest, ShutdownWithNothingOutstandingReportsFourWorkers) {
    Start();
    orv::Task::GetResult(orv::Task::Start(AddOne{0}));
    Log("before shutdown");
    Stop();
    EXPECT_EQ(RecentLine(2), "before shutdown");
    EXPECT_EQ(RecentLine(1), "Killing threads");
    EXPECT_NE(RecentLine(0).find("4 worker threads terminated successfully."), std::string::npos);
}

TEST_F(TaskTest, ShutdownDropsQueuedTasksAndReportsUncollectedOnes) {
    Start();
    Gate gate;
    std::atomic<int> gatedRuns{0}, queuedRuns{0};
    // Both working workers are held inside a work item; three more wait in the queue.
    orv::Task::Start(Gated{&gate, &gatedRuns});
    orv::Task::Start(Gated{&gate, &gatedRuns});
    gate.WaitUntilEntered(2);
    for (int i = 0; i < 3; ++i) orv::Task::Start(Gated{nullptr, &queuedRuns});

    // Release the held items only once the stop request is visible, so no worker can take a
    // queued item afterwards.
    std::thread opener([&gate] {
        while (!orv::Task::IsStopRequested()) std::this_thread::yield();
        gate.Open();
    });
    Stop();
    opener.join();

    EXPECT_EQ(gatedRuns.load(), 2) << "running items finish";
    EXPECT_EQ(queuedRuns.load(), 0) << "queued items never run";
    EXPECT_EQ(LastError(), "5 thread tasks completed but not retrieved.  Potential memory leaked.");
    EXPECT_NE(RecentLine(1).find("4 worker threads terminated successfully."), std::string::npos);
}

TEST_F(TaskTest, ShutdownRightAfterInitNeverHangs) {
    // A worker that misses the stop request would hang the join.
    for (int round = 0; round < 50; ++round) {
        Start();
        if (round % 2) orv::Task::Start(AddOne{round});
        Stop();
    }
}

struct ThrowCase {
    bool standard;
    const char* fatalText;
};

TEST_F(TaskTest, AThrowingWorkItemEndsWithNullAndAFatalErrorOnTheMainThread) {
    const ThrowCase cases[] = {
        {true, "worker broke"},
        {false, "A worker thread task threw an unknown exception."},
    };
    Start();
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.fatalText);
        int64_t id = orv::Task::Start(Throws{c.standard});
        WaitUntilDone(id);
        EXPECT_TRUE(orv::CrashLog::HasPendingFatal());
        try {
            orv::Task::GetResult(id);
            ADD_FAILURE() << "GetResult returned instead of raising the worker's fatal error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.fatalText);
        }
        EXPECT_EQ(LastError(), c.fatalText) << "logged once, where it happened";
        orv::CrashLog::ClearPendingFatalForTests();
        // The worker survived and keeps serving the queue.
        EXPECT_EQ(reinterpret_cast<intptr_t>(orv::Task::GetResult(orv::Task::Start(AddOne{9}))), 10);
    }
}

}  // namespace
