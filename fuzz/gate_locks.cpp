// Fuzzes the gate-lock reader and the merge: the input's first locks are merged with their own
// flipped-name copies. The merge compares every pair, so it gets a bounded number of locks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "apps/roomviewer/rwdata/GateLocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<vrn::GateLock> base = vrn::Locks::Parse(input);
    if (base.size() > 64) base.resize(64);
    std::vector<vrn::GateLock> changes = base;
    for (vrn::GateLock& lock : changes) lock.name = vrn::FlipGateName(lock.name);
    vrn::Locks locks;
    locks.Merge(std::move(base), changes);
    locks.ToText();
    locks.Find("gate_a_b");
    vrn::gateFlipBlacklist.clear();  // keep runs independent of each other
    return 0;
}
