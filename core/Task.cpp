#include "core/Task.h"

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
#include "core/PendingFatal.h"

namespace orv {

namespace Task {

/// A queued work item: the heap copy of a record and the two functions that run and free it.
struct QueueEntry {
    int64_t id = -1;
    void* data = nullptr;
    void* (*work)(void*) = nullptr;
    void (*cleanup)(void*) = nullptr;
};

/// The completion record of one task. Every field is guarded by the result mutex, which is
/// also the lock GetResult waits with, so a completion cannot slip between test and wait.
struct Handle {
    void* result = nullptr;
    bool done = false;
    std::condition_variable ready;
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

// Lock order: queueMutex and resultMutex are never held together; a worker holds neither
// while it runs a work item.
std::mutex queueMutex;
std::condition_variable queueReady[kQueueKinds];
std::deque<QueueEntry> queues[kQueueKinds];  // guarded by queueMutex
bool stopRequested = false;                  // guarded by queueMutex

std::mutex resultMutex;
// Keyed by id; nodes never move, so a Handle& stays valid until the main thread erases it.
std::unordered_map<int64_t, Handle> handles;  // guarded by resultMutex
int64_t nextId = 0;                           // guarded by resultMutex

// Main thread only (Init, Shutdown); `running` is also read by GetResult.
std::vector<std::unique_ptr<orv::WorkerThread>> workers[kQueueKinds];
std::atomic<bool> running{false};

// Runs one item; an exception is the fatal path of a work item, which has no crash log on a
// worker thread: its text goes to the main thread and the task ends with a null result.
void* RunGuarded(const QueueEntry& entry) {
    try {
        return entry.work(entry.data);
    } catch (const std::exception& e) {
        orv::PostPendingFatal(e.what());
    } catch (...) {
        orv::PostPendingFatal("A worker thread task threw an unknown exception.");
    }
    return nullptr;
}

void Complete(int64_t id, void* result) {
    std::lock_guard<std::mutex> lock(resultMutex);
    auto it = handles.find(id);
    if (it == handles.end()) return;  // forgotten by ResetForTests
    it->second.result = result;
    it->second.done = true;
    // Under the lock: once it is released the main thread may erase the handle.
    it->second.ready.notify_all();
}

// Blocks until an item is queued for `kind` or a stop is requested; false means stop.
bool TakeNext(int kind, QueueEntry& entry) {
    std::unique_lock<std::mutex> lock(queueMutex);
    queueReady[kind].wait(lock, [kind] { return stopRequested || !queues[kind].empty(); });
    if (stopRequested) return false;
    entry = queues[kind].front();
    queues[kind].pop_front();
    return true;
}

void WorkerLoop(int kind) {
    QueueEntry entry;
    while (TakeNext(kind, entry)) {
        void* result = RunGuarded(entry);
        entry.cleanup(entry.data);
        Complete(entry.id, result);
    }
}

// Frees the records of items that never ran. Call with the workers stopped.
void DropQueued() {
    std::lock_guard<std::mutex> lock(queueMutex);
    for (std::deque<QueueEntry>& queue : queues) {
        for (const QueueEntry& entry : queue) entry.cleanup(entry.data);
        queue.clear();
    }
}

int StopWorkers() {
    {
        // Set and notified under the mutex: a worker between its predicate test and its wait
        // holds the mutex, so it cannot miss the request.
        std::lock_guard<std::mutex> lock(queueMutex);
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

int64_t detail::Enqueue(void* data, void* (*work)(void*), void (*cleanup)(void*)) {
    int64_t id;
    {
        // The handle exists before any worker can see the item, so completion always finds it.
        std::lock_guard<std::mutex> lock(resultMutex);
        id = nextId++;
        handles.try_emplace(id);
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        queues[0].push_back(QueueEntry{id, data, work, cleanup});
    }
    queueReady[0].notify_one();
    return id;
}

bool IsDone(int64_t id) {
    std::lock_guard<std::mutex> lock(resultMutex);
    auto it = handles.find(id);
    return it != handles.end() && it->second.done;
}

void* GetResult(int64_t id) {
    void* result = nullptr;
    {
        std::unique_lock<std::mutex> lock(resultMutex);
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
        handle.ready.wait(lock, [&handle] { return handle.done; });
        result = handle.result;
        handles.erase(id);
    }
    RaisePendingFatal();
    return result;
}

void Init() {
    if (running) return;
    if (std::thread::hardware_concurrency() == 0)
        Log("Unable to determine number of threads. defaulting to something and hoping it works.");
    {
        std::lock_guard<std::mutex> lock(queueMutex);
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
    size_t left;
    {
        std::lock_guard<std::mutex> lock(resultMutex);
        left = handles.size();
        handles.clear();
    }
    DropQueued();
    if (left != 0)
        LogError(std::to_string(left) + " thread tasks completed but not retrieved.  Potential memory leaked.");
}

bool IsStopRequested() {
    std::lock_guard<std::mutex> lock(queueMutex);
    return stopRequested;
}

void ResetForTests() {
    DropQueued();
    std::lock_guard<std::mutex> lock(resultMutex);
    handles.clear();
    nextId = 0;
}

}  // namespace orv::Task
