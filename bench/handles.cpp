// Owning handles against std::shared_ptr: sharing (copy and release) and the whole life of a
// handled object (create, share, release), on the same object type in one run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/Sptr.h"

namespace {

struct Payload {
    int value[4] = {1, 2, 3, 4};
};

constexpr int kHolders = 64;  // copies made of each handle per iteration

template <class Handle>
void Share(benchmark::State& state, const Handle& source) {
    std::vector<Handle> holders(kHolders);
    for (auto _ : state) {
        for (auto& holder : holders) holder = source;
        benchmark::DoNotOptimize(holders.data());
        for (auto& holder : holders) holder = nullptr;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kHolders);
}

void BM_ShareSptr(benchmark::State& state) { Share(state, orv::sptr<Payload*>(new Payload, 0)); }
void BM_ShareSharedPtr(benchmark::State& state) { Share(state, std::make_shared<Payload>()); }

void BM_LifeSptr(benchmark::State& state) {
    for (auto _ : state) {
        orv::sptr<Payload*> owner(new Payload, 0);
        orv::sptr<Payload*> copy = owner;
        benchmark::DoNotOptimize(copy.Get());
    }
}
void BM_LifeSharedPtrNew(benchmark::State& state) {
    for (auto _ : state) {
        std::shared_ptr<Payload> owner(new Payload);
        std::shared_ptr<Payload> copy = owner;
        benchmark::DoNotOptimize(copy.get());
    }
}
void BM_LifeMakeShared(benchmark::State& state) {
    for (auto _ : state) {
        auto owner = std::make_shared<Payload>();
        std::shared_ptr<Payload> copy = owner;
        benchmark::DoNotOptimize(copy.get());
    }
}

BENCHMARK(BM_ShareSptr);
BENCHMARK(BM_ShareSharedPtr);
BENCHMARK(BM_LifeSptr);
BENCHMARK(BM_LifeSharedPtrNew);
BENCHMARK(BM_LifeMakeShared);

}  // namespace

BENCHMARK_MAIN();
