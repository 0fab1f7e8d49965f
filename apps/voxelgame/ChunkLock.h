#pragma once
// A mutex of four bytes for the two locks every chunk carries. A world holds thousands of
// chunks, and std::mutex (40 bytes each) made the locks the largest part of a chunk's record.
//
// The state word is 0 (free), 1 (held) or 2 (held, a thread may be waiting); a waiter sleeps
// on the word (std::atomic::wait, a futex on Linux) instead of spinning, and an unlock wakes
// one waiter only when the word says one may be there. Acquire on lock and release on unlock
// order the guarded data as std::mutex does. Under ThreadSanitizer the lock also reports
// itself as a mutex, so lock-order inversions are still found.
#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace dravmoor {

/// Lockable (lock, try_lock, unlock) like std::mutex, not recursive; use with std::lock_guard.
/// Any thread.
class ChunkLock {
public:
    ChunkLock() {
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_create(this, 0);
#endif
    }
    ~ChunkLock() {
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_destroy(this, 0);
#endif
    }
    ChunkLock(const ChunkLock&) = delete;
    ChunkLock& operator=(const ChunkLock&) = delete;

    /// Blocks until the lock is taken.
    void lock() {
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_pre_lock(this, 0);
#endif
        uint32_t expected = kFree;
        if (!state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire)) {
            // Contended: mark the word as waited on, sleep while it stays so, and take it marked
            // (another waiter may still sleep behind this one).
            if (expected != kWaited) expected = state.exchange(kWaited, std::memory_order_acquire);
            while (expected != kFree) {
                state.wait(kWaited, std::memory_order_relaxed);
                expected = state.exchange(kWaited, std::memory_order_acquire);
            }
        }
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_post_lock(this, 0, 0);
#endif
    }

    /// Takes the lock when it is free; never blocks.
    bool try_lock() {
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_pre_lock(this, __tsan_mutex_try_lock);
#endif
        uint32_t expected = kFree;
        const bool taken = state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire);
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_post_lock(this, taken ? __tsan_mutex_try_lock : __tsan_mutex_try_lock_failed, 0);
#endif
        return taken;
    }

    /// Releases the lock held by this thread.
    void unlock() {
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_pre_unlock(this, 0);
#endif
        if (state.exchange(kFree, std::memory_order_release) == kWaited) state.notify_one();
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_post_unlock(this, 0);
#endif
    }

private:
    static constexpr uint32_t kFree = 0, kHeld = 1, kWaited = 2;
    std::atomic<uint32_t> state{kFree};
};

static_assert(sizeof(ChunkLock) == 4);

}  // namespace dravmoor
