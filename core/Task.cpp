#include "core/Task.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CrashLog.h"
#include "core/Log.h"
#include "core/TaskTable.h"

namespace orv {

namespace Task {

/// The completion record of one task. The worker writes the result, then sets done; after that
/// it never touches the record again, so the collecting thread may recycle it as soon as it
/// sees done.
struct Handle {
    void* result = nullptr;
    std::atomic<bool> done{false};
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

// How long an idle worker, or a thread collecting an unfinished task, polls before it sleeps.
// A wake-up through the kernel costs tens of microseconds; tasks started or finished within
// this window are picked up without one. Short enough that idle workers cost nothing per frame.
constexpr auto kSpinBudget = std::chrono::microseconds(50);

// First-in first-out entries in one growable ring: no allocation per task once it has grown.
class EntryQueue {
public:
    bool Empty() const { return count == 0; }
    size_t Size() const { return count; }
    void Push(const QueueEntry& entry) {
        if (count == ring.size()) Grow();
        ring[(head + count) & (ring.size() - 1)] = entry;
        ++count;
    }
    QueueEntry Pop() {
        const QueueEntry entry = ring[head];
        head = (head + 1) & (ring.size() - 1);
        --count;
        return entry;
    }

private:
    void Grow() {
        std::vector<QueueEntry> grown(ring.empty() ? 64 : ring.size() * 2);  // powers of two
        for (size_t i = 0; i < count; ++i) grown[i] = ring[(head + i) & (ring.size() - 1)];
        ring.swap(grown);
        head = 0;
    }
    std::vector<QueueEntry> ring;
    size_t head = 0;
    size_t count = 0;
};

// The pool's state is never destroyed: a fatal error on the main thread ends the process with
// the workers still waiting on (or running beside) it, and destroying a joinable thread or a
// condition variable with waiters at exit would abort the crash path.
//
// Two sides with a lock each, so workers and the collecting thread do not contend:
// - the queue side (queueMutex): the queues, the sleeping counts and the stop request; workers
//   take it once per item, to take the item;
// - the record side (tableMutex): ids, the id table and spare records; only threads that start
//   and collect tasks take it, never a worker. Lock order: tableMutex before queueMutex.
// A worker hands a result back through the record alone (see Complete), without a lock.
std::mutex& queueMutex = *new std::mutex;
std::array<std::condition_variable, kQueueKinds>& queueReady = *new std::array<std::condition_variable, kQueueKinds>;
std::array<EntryQueue, kQueueKinds>& queues = *new std::array<EntryQueue, kQueueKinds>;
std::array<int, kQueueKinds> sleeping{};  // workers waiting on queueReady, per kind
// The queue lengths, mirrored for workers that poll without the mutex.
std::array<std::atomic<size_t>, kQueueKinds> queuedHint{};
// Written under queueMutex (so a worker cannot miss it between its test and its wait), read
// anywhere.
std::atomic<bool> stopRequested{false};

std::mutex& tableMutex = *new std::mutex;
orv::Task::TaskTable<Handle>& handles = *new orv::Task::TaskTable<Handle>;
std::vector<Handle*>& spareHandles = *new std::vector<Handle*>;  // collected records, for reuse
int64_t nextId = 0;

// Sleeping collectors. A worker that finishes a task notifies only when someone waits.
std::mutex& waitMutex = *new std::mutex;
std::condition_variable& resultReady = *new std::condition_variable;
std::atomic<int> waiting{0};

// Main thread only (Init, Shutdown); `running` is also read by GetResult.
using WorkerList = std::vector<std::unique_ptr<orv::WorkerThread>>;
std::array<WorkerList, kQueueKinds>& workers = *new std::array<WorkerList, kQueueKinds>;
std::atomic<bool> running{false};

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Polls `ready` for up to kSpinBudget; true as soon as it holds. After the first polls each
// one yields the processor, so on a machine with more busy threads than cores the thread being
// waited for can run on this one.
template <typename Ready>
bool SpinBriefly(Ready ready) {
    for (int i = 0; i < 256; ++i) {
        if (ready()) return true;
        CpuRelax();
    }
    const auto deadline = std::chrono::steady_clock::now() + kSpinBudget;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        std::this_thread::yield();
    }
    return ready();
}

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

// Publishes a result. Sequentially consistent on both sides (here and in WaitUntilDone): either
// this thread sees the waiter's count, or the waiter sees done before it sleeps.
void Complete(Handle* handle, void* result) {
    handle->result = result;
    handle->done.store(true);
    // `handle` may be recycled from here on.
    if (waiting.load() != 0) {
        // Taking the mutex orders the notification after a waiter's last test of done.
        { std::lock_guard<std::mutex> lock(waitMutex); }
        resultReady.notify_all();
    }
}

void WaitUntilDone(const Handle& handle) {
    if (SpinBriefly([&handle] { return handle.done.load(std::memory_order_acquire); })) return;
    waiting.fetch_add(1);
    {
        std::unique_lock<std::mutex> lock(waitMutex);
        resultReady.wait(lock, [&handle] { return handle.done.load(); });
    }
    waiting.fetch_sub(1);
}

// Takes the next item of the worker's kind into `entry`; false when the pool stops.
bool TakeNext(int kind, QueueEntry& entry) {
    SpinBriefly([kind] { return queuedHint[kind].load(std::memory_order_relaxed) != 0 || stopRequested.load(std::memory_order_relaxed); });
    std::unique_lock<std::mutex> lock(queueMutex);
    EntryQueue& queue = queues[kind];
    if (!stopRequested && queue.Empty()) {
        ++sleeping[kind];
        queueReady[kind].wait(lock, [&queue] { return stopRequested || !queue.Empty(); });
        --sleeping[kind];
    }
    if (stopRequested) return false;
    entry = queue.Pop();
    queuedHint[kind].store(queue.Size(), std::memory_order_relaxed);
    return true;
}

void WorkerLoop(int kind) {
    QueueEntry entry;
    while (TakeNext(kind, entry)) {
        void* result = RunGuarded(entry);
        FreeRecord(entry);
        Complete(entry.handle, result);
    }
}

// Call with tableMutex held.
Handle* AcquireHandle() {
    if (spareHandles.empty()) return new Handle;
    Handle* handle = spareHandles.back();
    spareHandles.pop_back();
    handle->result = nullptr;
    handle->done.store(false, std::memory_order_relaxed);
    return handle;
}

// Frees the records of items that never ran and forgets every task. Returns how many tasks
// were forgotten. Call with the workers stopped.
size_t ForgetAll() {
    std::lock_guard<std::mutex> tableLock(tableMutex);
    {
        std::lock_guard<std::mutex> queueLock(queueMutex);
        for (int kind = 0; kind < kQueueKinds; ++kind) {
            while (!queues[kind].Empty()) {
                QueueEntry entry = queues[kind].Pop();
                FreeRecord(entry);
            }
            queuedHint[kind].store(0, std::memory_order_relaxed);
        }
    }
    const size_t forgotten = handles.Size();
    handles.Drain([](int64_t, Handle* handle) { spareHandles.push_back(handle); });
    return forgotten;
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

int64_t detail::Enqueue(QueueEntry entry) {
    bool wake;
    int64_t id;
    {
        std::lock_guard<std::mutex> tableLock(tableMutex);
        id = nextId++;
        entry.handle = AcquireHandle();
        handles.Insert(id, entry.handle);
        // Queued under the record lock too, so queue order is id order whoever starts tasks.
        std::lock_guard<std::mutex> queueLock(queueMutex);
        EntryQueue& queue = queues[0];
        queue.Push(entry);
        queuedHint[0].store(queue.Size(), std::memory_order_relaxed);
        wake = sleeping[0] != 0;  // a spinning worker finds the item without a wake-up
    }
    if (wake) queueReady[0].notify_one();
    return id;
}

bool IsDone(int64_t id) {
    std::lock_guard<std::mutex> lock(tableMutex);
    const Handle* handle = handles.Find(id);
    return handle != nullptr && handle->done.load(std::memory_order_acquire);
}

void* GetResult(int64_t id) {
    Handle* handle;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        handle = handles.Find(id);
    }
    if (handle == nullptr) {
        LogError("Could not find a task with ID: " + std::to_string(id) + ".");
        return nullptr;
    }
    if (!handle->done.load(std::memory_order_acquire)) {
        if (!running) {
            LogError("Task " + std::to_string(id) + " cannot finish: the worker threads are not running.");
            return nullptr;
        }
        WaitUntilDone(*handle);
    }
    void* result = handle->result;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        handles.Erase(id);
        spareHandles.push_back(handle);
    }
    orv::CrashLog::RaisePendingFatal();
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
    size_t left = ForgetAll();
    if (left != 0)
        LogError(std::to_string(left) + " thread tasks completed but not retrieved.  Potential memory leaked.");
}

bool IsStopRequested() { return stopRequested.load(); }

void ResetForTests() {
    ForgetAll();
    std::lock_guard<std::mutex> lock(tableMutex);
    nextId = 0;
}

}  // namespace orv::Task
