// The task system against a plain std::thread pool with a mutex-guarded queue, written here as
// the peer. Both run tiny work items on two working threads (the engine's pool has four, two
// of them serving a queue that receives no work), so the figures compare the queueing and
// hand-back machinery, not the work.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/EngineState.h"
#include "core/Task.h"

namespace benchtasks {
struct Tiny {
    intptr_t value;
};
void* RunTask(Tiny& record) { return reinterpret_cast<void*>(record.value + 1); }
}  // namespace benchtasks

namespace {

constexpr int kWorkingThreads = 2;
constexpr int kThroughputTasks = 100000;

// The peer: one mutex over the queue and the results, one condition variable for each.
class PlainPool {
public:
    explicit PlainPool(int threadCount) {
        for (int i = 0; i < threadCount; ++i) threads.emplace_back([this] { Work(); });
    }
    ~PlainPool() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        workReady.notify_all();
        for (std::thread& t : threads) t.join();
    }
    int64_t Submit(std::function<void*()> work) {
        int64_t id;
        {
            std::lock_guard<std::mutex> lock(mutex);
            id = nextId++;
            queue.emplace_back(id, std::move(work));
            results.emplace(id, Result{});
        }
        workReady.notify_one();
        return id;
    }
    void* Wait(int64_t id) {
        std::unique_lock<std::mutex> lock(mutex);
        Result& result = results.at(id);
        resultReady.wait(lock, [&result] { return result.done; });
        void* value = result.value;
        results.erase(id);
        return value;
    }

private:
    struct Result {
        bool done = false;
        void* value = nullptr;
    };
    void Work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            workReady.wait(lock, [this] { return stop || !queue.empty(); });
            if (stop) return;
            auto [id, work] = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            void* value = work();
            lock.lock();
            results[id] = Result{true, value};
            resultReady.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable workReady, resultReady;
    std::deque<std::pair<int64_t, std::function<void*()>>> queue;
    std::unordered_map<int64_t, Result> results;
    int64_t nextId = 0;
    bool stop = false;
    std::vector<std::thread> threads;
};

// Each benchmark starts and stops the engine's pool around its run, as the peer's pool is
// built and joined inside its benchmark, so both are measured from fresh threads.
struct EnginePool {
    EnginePool() { orv::Task::Init(); }
    ~EnginePool() { orv::Task::Shutdown(); }
};

void* TinyWork(intptr_t value) { return reinterpret_cast<void*>(value + 1); }

void BM_LatencyStartToResult_OrvTask(benchmark::State& state) {
    EnginePool pool;
    intptr_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(orv::Task::GetResult(orv::Task::Start(benchtasks::Tiny{i++})));
}
BENCHMARK(BM_LatencyStartToResult_OrvTask)->UseRealTime();

void BM_LatencyStartToResult_PlainPool(benchmark::State& state) {
    PlainPool pool(kWorkingThreads);
    intptr_t i = 0;
    for (auto _ : state) {
        intptr_t value = i++;
        benchmark::DoNotOptimize(pool.Wait(pool.Submit([value] { return TinyWork(value); })));
    }
}
BENCHMARK(BM_LatencyStartToResult_PlainPool)->UseRealTime();

void BM_Throughput100k_OrvTask(benchmark::State& state) {
    EnginePool pool;
    std::vector<int64_t> ids(kThroughputTasks);
    for (auto _ : state) {
        for (int i = 0; i < kThroughputTasks; ++i) ids[i] = orv::Task::Start(benchtasks::Tiny{i});
        for (int64_t id : ids) benchmark::DoNotOptimize(orv::Task::GetResult(id));
    }
    state.SetItemsProcessed(state.iterations() * kThroughputTasks);
}
BENCHMARK(BM_Throughput100k_OrvTask)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Throughput100k_PlainPool(benchmark::State& state) {
    PlainPool pool(kWorkingThreads);
    std::vector<int64_t> ids(kThroughputTasks);
    for (auto _ : state) {
        for (int i = 0; i < kThroughputTasks; ++i) ids[i] = pool.Submit([i] { return TinyWork(i); });
        for (int64_t id : ids) benchmark::DoNotOptimize(pool.Wait(id));
    }
    state.SetItemsProcessed(state.iterations() * kThroughputTasks);
}
BENCHMARK(BM_Throughput100k_PlainPool)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Orv::RegisterMainThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
