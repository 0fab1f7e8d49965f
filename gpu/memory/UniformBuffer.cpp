#include "gpu/memory/UniformBuffer.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Graphics {

namespace {
/// A call queued for one uniform block.
struct OwnedCall {
    const void* owner;
    std::function<void()> call;
};
// Never destroyed while in use: static blocks forget their entries during program exit, after
// this file's own statics may be gone, so neither list is a static object with a destructor.
std::vector<OwnedCall>* pendingUploads = nullptr;
std::vector<OwnedCall>* liveReleases = nullptr;
}  // namespace

namespace {

void Add(std::vector<OwnedCall>& list, const void* owner, std::function<void()> call) {
    list.push_back({owner, std::move(call)});
}

void Remove(std::vector<OwnedCall>* list, const void* owner) {
    if (!list) return;
    list->erase(std::remove_if(list->begin(), list->end(), [&](const OwnedCall& p) { return p.owner == owner; }),
                list->end());
}

}  // namespace

void DeferUniformUpload(const void* owner, std::function<void()> upload) {
    if (!pendingUploads) pendingUploads = new std::vector<OwnedCall>();
    Add(*pendingUploads, owner, std::move(upload));
}

void CancelUniformUpload(const void* owner) { Remove(pendingUploads, owner); }

void ConstructPendingUniformBuffers() {
    if (!pendingUploads) return;
    // Taken first: an upload constructing another uniform block must not grow this list.
    const std::unique_ptr<std::vector<OwnedCall>> list(std::exchange(pendingUploads, nullptr));
    for (const OwnedCall& pending : *list) pending.call();
}

void TrackUniformRelease(const void* owner, std::function<void()> release) {
    if (!liveReleases) liveReleases = new std::vector<OwnedCall>();
    Add(*liveReleases, owner, std::move(release));
}

void ForgetUniformRelease(const void* owner) { Remove(liveReleases, owner); }

void FreeLiveUniformBuffers() {
    if (!liveReleases) return;
    for (const OwnedCall& live : *liveReleases) live.call();
}

}  // namespace Graphics
