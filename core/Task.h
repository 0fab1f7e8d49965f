#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

// The worker pool that runs heavy work (image and model decoding, world generation, chunk
// meshing) off the main thread.
//
// A work record type T is bound to its work by an overload
//     void* RunTask(T& record);
// declared in T's own namespace (found by argument-dependent lookup). It runs on a worker
// thread on the pool's copy of the record and returns the pointer-sized result that the main
// thread collects with GetResult. The copy is destroyed right after RunTask returns.
//
// Usage:
//     struct MeshJob { Chunk* chunk; };                      // in the caller's namespace
//     void* RunTask(MeshJob& job) { job.chunk->Mesh(); return job.chunk; }
//     int64_t id = orv::Task::Start(MeshJob{chunk});        // returns at once
//     if (orv::Task::IsDone(id)) Upload(orv::Task::GetResult(id));  // or GetResult to wait
//
// Threads: Start, IsDone and GetResult are called from the main thread (a task id is
// collected by one thread); Init and Shutdown from start-up and shutdown. A finished task is
// collected without waking or waiting for any worker, and an idle worker spins briefly before
// it sleeps, so a short task started right after another does not pay for a thread wake-up.
namespace orv::Task {

namespace detail {
/// Trivially copyable records up to this size travel inside the queue entry: no allocation,
/// and no memory allocated on the main thread freed on a worker. Bytes.
inline constexpr size_t kInlineRecordBytes = 32;

template <typename T>
inline constexpr bool kRecordInline = std::is_trivially_copyable_v<T> && sizeof(T) <= kInlineRecordBytes &&
                                      alignof(T) <= alignof(std::max_align_t);

template <typename T>
void* Run(void* record) {
    return RunTask(*static_cast<T*>(record));
}

template <typename T>
void Destroy(void* record) {
    delete static_cast<T*>(record);
}
}  // namespace detail

struct Handle;

/// A queued work item: the caller's record (inline bytes or a heap copy), the functions that
/// run it and free it, and the completion record the worker fills. 64 bytes: one cache line.
struct QueueEntry {
    Handle* handle = nullptr;  ///< set by Enqueue
    void* (*work)(void* record) = nullptr;
    void (*cleanup)(void* record) = nullptr;  ///< frees heapRecord; null for an inline record
    void* heapRecord = nullptr;
    alignas(std::max_align_t) unsigned char inlineRecord[detail::kInlineRecordBytes];

    /// The record the work function receives.
    void* Record() { return heapRecord ? heapRecord : inlineRecord; }
};

namespace detail {
/// Gives `entry` the next id and a completion record, queues it and returns the id.
int64_t Enqueue(QueueEntry entry);
}  // namespace detail

/// Copies `record` and queues its work; returns the task's id at once. Ids count up from 0
/// across all record types and are never negative (callers keep -1 for "no task").
template <typename T>
int64_t Start(const T& record) {
    QueueEntry entry;
    entry.work = &detail::Run<T>;
    if constexpr (detail::kRecordInline<T>) {
        // A copy constructed in place, not a byte copy: an empty record has one byte that holds
        // no value, and reading it is reading uninitialised memory.
        ::new (static_cast<void*>(entry.inlineRecord)) T(record);
    } else {
        entry.heapRecord = new T(record);
        entry.cleanup = &detail::Destroy<T>;
    }
    return detail::Enqueue(entry);
}

/// True when the task has finished (its work and the record's destruction have run) and its
/// result has not been collected; false while it is queued or running and for an id that names
/// no task. Never waits.
bool IsDone(int64_t id);

/// Waits until the task has finished, then returns its result and forgets the id. An id that
/// names no task (never started, or collected already) logs "Could not find a task with ID:
/// <id>." and gives null. When a work item threw, its text was handed to the main thread
/// (orv::CrashLog::PostFatal) and its task finished with null; the fatal error is raised here
/// (orv::CrashLog::RaisePendingFatal), so no caller goes on with that null. With the pool not
/// running an unfinished task would never finish: that is logged and null returned, the task
/// kept.
void* GetResult(int64_t id);

/// Start-up step "Task_Init": starts the pool of four workers, two per queue kind; only the
/// kind-0 queue receives work. Tasks started earlier wait in the queue until now. Does nothing
/// when the pool is running.
void Init();

/// Stops the pool: a running work item is finished, queued ones are dropped without running.
/// Logs the number of workers stopped and, when tasks were never collected, how many. Their
/// bookkeeping and queued records are freed; the results of finished tasks belong to the
/// caller and are not.
void Shutdown();

/// Whether Shutdown has asked the workers to stop. A long work item may poll it to end early.
bool IsStopRequested();

/// Forgets every task, drops queued records and restarts ids from 0. The pool must not be
/// running (tests only).
void ResetForTests();

}  // namespace orv::Task
