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
std::unique_ptr<std::vector<OwnedCall>> pendingUploads;
// Never destroyed: static blocks forget their entry during program exit, in any order.
std::vector<OwnedCall>* liveReleases = nullptr;
}  // namespace

void DeferUniformUpload(const void* owner, std::function<void()> upload) {
    if (!pendingUploads) pendingUploads = std::make_unique<std::vector<OwnedCall>>();
    pendingUploads->push_back({owner, std::move(upload)});
}

void CancelUniformUpload(const void* owner) {
    if (!pendingUploads) return;
    auto& list = *pendingUploads;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const OwnedCall& p) { return p.owner == owner; }),
               list.end());
}

void ConstructPendingUniformBuffers() {
    if (!pendingUploads) return;
    // Taken first: an upload constructing another uniform block must not grow this list.
    const std::unique_ptr<std::vector<OwnedCall>> list = std::move(pendingUploads);
    for (const OwnedCall& pending : *list) pending.call();
}

void TrackUniformRelease(const void* owner, std::function<void()> release) {
    if (!liveReleases) liveReleases = new std::vector<OwnedCall>();
    liveReleases->push_back({owner, std::move(release)});
}

void ForgetUniformRelease(const void* owner) {
    if (!liveReleases) return;
    auto& list = *liveReleases;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const OwnedCall& p) { return p.owner == owner; }),
               list.end());
}

void FreeLiveUniformBuffers() {
    if (!liveReleases) return;
    for (const OwnedCall& live : *liveReleases) live.call();
}

}  // namespace Graphics
