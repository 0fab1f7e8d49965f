#include "core/Task.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/Log.h"
#include "core/CrashLog.h"

namespace orv {

namespace Task {

/// The completion record of one task, guarded by the pool mutex. GetResult waits with that
/// mutex, so a completion cannot slip between its test and its wait.
struct Handle {
    void* result = nullptr;
    bool done = false;
    bool awaited = false;  ///< a GetResult is waiting on resultReady for this task
};

}  // namespace Task

/// One thread of the pool. Kind 0 serves the work queue; kind 1 has a queue of its own that
/// nothing fills, so its workers wait until shutdown.
struct WorkerThread {
    int index;  ///< 0-based within its kind
    int kind;   ///< 0 or 1
    std::thread thread;
};

}  // namespace orv

namespace {

using orv::Task::Handle;
using orv::Task::QueueEntry;

constexpr int kQueueKinds = 2;
constexpr int kWorkersPerKind = 2;

// The pool's state is never destroyed: a fatal error on the main thread ends the process with
// the workers still waiting on (or running beside) it, and destroying a joinable thread or a
// condition variable with waiters at exit would abort the crash path.
//
// One mutex guards the queues, the handles and the id counter: a worker then needs one
// acquisition per item (completing one and taking the next), and there is no lock order to
// keep. No lock is held while a work item runs.
std::mutex& poolMutex = *new std::mutex;
std::array<std::condition_variable, kQueueKinds>& queueReady = *new std::array<std::condition_variable, kQueueKinds>;
std::array<std::deque<QueueEntry>, kQueueKinds>& queues = *new std::array<std::deque<QueueEntry>, kQueueKinds>;
bool stopRequested = false;
// Keyed by id; nodes never move, so a Handle& stays valid until the main thread erases it.
std::unordered_map<int64_t, Handle>& handles = *new std::unordered_map<int64_t, Handle>;
int64_t nextId = 0;
// Signalled when an awaited task finishes; only tasks someone waits for pay for a wake-up.
std::condition_variable& resultReady = *new std::condition_variable;

// Main thread only (Init, Shutdown); `running` is also read by GetResult.
using WorkerList = std::vector<std::unique_ptr<orv::WorkerThread>>;
std::array<WorkerList, kQueueKinds>& workers = *new std::array<WorkerList, kQueueKinds>;
std::atomic<bool> running{false};

// Runs one item. An exception is the fatal path of a work item, which has no crash log on a
// worker thread: its text goes to the main thread (raised by GetResult or the frame's check)
// and the task ends with a null result, so a wait on it still returns.
void* RunGuarded(QueueEntry& entry) {
    try {
        return entry.work(entry.Record());
    } catch (const std::exception& e) {
        // FatalError logged the text already.
        orv::CrashLog::PostFatal(e.what());
    } catch (...) {
        constexpr const char* kUnknown = "A worker thread task threw an unknown exception.";
        LogError(kUnknown);
        orv::CrashLog::PostFatal(kUnknown);
    }
    return nullptr;
}

void FreeRecord(QueueEntry& entry) {
    if (entry.cleanup) entry.cleanup(entry.heapRecord);
}

// Call with poolMutex held.
void Complete(int64_t id, void* result) {
    auto it = handles.find(id);
    if (it == handles.end()) return;  // forgotten by ResetForTests
    Handle& handle = it->second;
    handle.result = result;
    handle.done = true;
    if (handle.awaited) resultReady.notify_all();
}

void WorkerLoop(int kind) {
    std::unique_lock<std::mutex> lock(poolMutex);
    for (;;) {
        queueReady[kind].wait(lock, [kind] { return stopRequested || !queues[kind].empty(); });
        if (stopRequested) return;
        QueueEntry entry = queues[kind].front();
        queues[kind].pop_front();
        lock.unlock();
        void* result = RunGuarded(entry);
        FreeRecord(entry);
        lock.lock();
        Complete(entry.id, result);
    }
}

// Frees the records of items that never ran and forgets every task. Returns how many tasks
// were forgotten. Call with the workers stopped.
size_t ForgetAll() {
    std::lock_guard<std::mutex> lock(poolMutex);
    for (std::deque<QueueEntry>& queue : queues) {
        for (QueueEntry& entry : queue) FreeRecord(entry);
        queue.clear();
    }
    size_t forgotten = handles.size();
    handles.clear();
    return forgotten;
}

int StopWorkers() {
    {
        // Set and notified under the mutex: a worker between its predicate test and its wait
        // holds the mutex, so it cannot miss the request.
        std::lock_guard<std::mutex> lock(poolMutex);
        stopRequested = true;
        for (std::condition_variable& cv : queueReady) cv.notify_all();
    }
    int stopped = 0;
    for (auto& list : workers) {
        for (auto& worker : list) {
            worker->thread.join();
            ++stopped;
        }
        list.clear();
    }
    running = false;
    return stopped;
}

}  // namespace

namespace orv::Task {

int64_t detail::Enqueue(const QueueEntry& entry) {
    int64_t id;
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        id = nextId++;
        handles.try_emplace(id);
        queues[0].push_back(entry);
        queues[0].back().id = id;
    }
    queueReady[0].notify_one();
    return id;
}

bool IsDone(int64_t id) {
    std::lock_guard<std::mutex> lock(poolMutex);
    auto it = handles.find(id);
    return it != handles.end() && it->second.done;
}

void* GetResult(int64_t id) {
    void* result = nullptr;
    {
        std::unique_lock<std::mutex> lock(poolMutex);
        auto it = handles.find(id);
        if (it == handles.end()) {
            lock.unlock();
            LogError("Could not find a task with ID: " + std::to_string(id) + ".");
            return nullptr;
        }
        Handle& handle = it->second;
        if (!handle.done && !running) {
            lock.unlock();
            LogError("Task " + std::to_string(id) + " cannot finish: the worker threads are not running.");
            return nullptr;
        }
        // The reference outlives rehashing by other Starts; an iterator would not.
        handle.awaited = true;
        resultReady.wait(lock, [&handle] { return handle.done; });
        result = handle.result;
        handles.erase(id);
    }
    orv::CrashLog::RaisePendingFatal();
    return result;
}

void Init() {
    if (running) return;
    if (std::thread::hardware_concurrency() == 0)
        Log("Unable to determine number of threads. defaulting to something and hoping it works.");
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        stopRequested = false;
    }
    for (int kind = 0; kind < kQueueKinds; ++kind) {
        for (int index = 0; index < kWorkersPerKind; ++index) {
            auto worker = std::make_unique<WorkerThread>(WorkerThread{index, kind, {}});
            worker->thread = std::thread(WorkerLoop, kind);
            workers[kind].push_back(std::move(worker));
        }
    }
    running = true;
}

void Shutdown() {
    Log("Killing threads");
    int stopped = StopWorkers();
    LogSuccess(std::to_string(stopped) + " worker threads terminated successfully.");
    size_t left = ForgetAll();
    if (left != 0)
        LogError(std::to_string(left) + " thread tasks completed but not retrieved.  Potential memory leaked.");
}

bool IsStopRequested() {
    std::lock_guard<std::mutex> lock(poolMutex);
    return stopRequested;
}

void ResetForTests() {
    ForgetAll();
    std::lock_guard<std::mutex> lock(poolMutex);
    nextId = 0;
}

}  // namespace orv::Task
