#include "gpu/memory/UniformBuffer.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Graphics {

namespace {
struct PendingUpload {
    const void* owner;
    std::function<void()> upload;
};
std::unique_ptr<std::vector<PendingUpload>> pendingUploads;
}  // namespace

void DeferUniformUpload(const void* owner, std::function<void()> upload) {
    if (!pendingUploads) pendingUploads = std::make_unique<std::vector<PendingUpload>>();
    pendingUploads->push_back({owner, std::move(upload)});
}

void CancelUniformUpload(const void* owner) {
    if (!pendingUploads) return;
    auto& list = *pendingUploads;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const PendingUpload& p) { return p.owner == owner; }),
               list.end());
}

void ConstructPendingUniformBuffers() {
    if (!pendingUploads) return;
    // Taken first: an upload constructing another uniform block must not grow this list.
    const std::unique_ptr<std::vector<PendingUpload>> list = std::move(pendingUploads);
    for (const PendingUpload& pending : *list) pending.upload();
}

}  // namespace Graphics
