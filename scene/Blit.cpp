/*
 * Keeps the post-processing bookkeeping that works without the render layer: the shared blit size,
 * passes, chains and commands. Every change that affects recording goes through
 * BlitState::MarkSomeDirty or GrowBlitSize, whose state tells the frame update what to rebuild.
 * Work that needs GPU resources goes through the optional BlitHooks. Commands enter
 * BlitState::commands when constructed and leave it when destroyed.
 */
#include "scene/Blit.h"

#include <algorithm>
#include <utility>

#include "gpu/DeferredDestruction.h"

namespace orv {

void BlitState::GrowBlitSize(uint32_t newWidth, uint32_t newHeight) {
    // Size only grows: 1280x720 after 1920x1080 changes nothing. 1920x1200 raises only the height
    // but still forces a full rebuild.
    if (newWidth <= width && newHeight <= height) return;
    width = std::max(width, newWidth);
    height = std::max(height, newHeight);
    resizeRequested = true;
    state = kRebuildAll;
}

// ---- BlitPass ----------------------------------------------------------------------------------

namespace {

sptr<Material*> DefaultMaterial() {
    // Without the hook the default is an empty handle, so passes can exist with no material.
    return BlitHooks::defaultMaterial != nullptr ? BlitHooks::defaultMaterial() : sptr<Material*>();
}

}  // namespace

BlitPass::BlitPass(sptr<Material*> passMaterial, Camera* passCamera)
    : material(std::move(passMaterial)), camera(passCamera) {}

BlitPass::BlitPass(Camera* passCamera) : BlitPass(DefaultMaterial(), passCamera) {}

BlitPass::BlitPass(BlitPass&& other) noexcept
    : material(std::move(other.material)), sets(std::move(other.sets)), camera(other.camera), enabled(other.enabled) {
    other.material = nullptr;
    other.camera = nullptr;
    other.enabled = false;
}

BlitPass& BlitPass::operator=(BlitPass&& other) noexcept {
    if (this == &other) return *this;
    // The target's own sets are freed before it takes the source's.
    FreeSets();
    material = std::move(other.material);
    sets = std::move(other.sets);
    camera = other.camera;
    enabled = other.enabled;
    other.material = nullptr;
    other.camera = nullptr;
    other.enabled = false;
    return *this;
}

BlitPass::~BlitPass() { FreeSets(); }

void BlitPass::SetMaterial(sptr<Material*> newMaterial) {
    if (!newMaterial) newMaterial = DefaultMaterial();
    // The previous material lives until the hook has compared its layout with the new one's.
    const sptr<Material*> previous = std::exchange(material, std::move(newMaterial));
    if (BlitHooks::materialSet != nullptr) BlitHooks::materialSet(*this, previous);
    BlitState::MarkSomeDirty();
}

void BlitPass::FreeSets() {
    for (DescriptorSetHandle& set : sets) vk::FreeDescriptorSet(set);
}

// ---- BlitChain ---------------------------------------------------------------------------------

void BlitChain::Add(sptr<Material*> material) {
    if (!material) material = DefaultMaterial();
    // Each pass gets the chain's owner camera at the time of Add; passes added before owner is set
    // carry null.
    passes.emplace_back(std::move(material), owner);
    if (BlitHooks::passAdded != nullptr) BlitHooks::passAdded(*this, passes.back());
    BlitState::MarkSomeDirty();
}

size_t BlitChain::CountEnabled() const {
    return size_t(std::count_if(passes.begin(), passes.end(), [](const BlitPass& pass) { return pass.enabled; }));
}

void BlitChain::Remove(size_t index) {
    // An out-of-range index is ignored. Erasing shifts later passes down through move assignment,
    // which frees each target's sets before taking the next pass's.
    if (index < passes.size()) passes.erase(passes.begin() + std::ptrdiff_t(index));
}

// ---- BlitCommand -------------------------------------------------------------------------------

BlitCommand::BlitCommand() {
    BlitState::commands.push_back(this);
    BlitState::MarkSomeDirty();
}

BlitCommand::~BlitCommand() {
    // Framebuffers are queued for deferred destruction rather than destroyed at once.
    for (VkFramebuffer framebuffer : {framebufferA, framebufferB, prepassFramebufferA, prepassFramebufferB})
        if (framebuffer != VK_NULL_HANDLE) vk::DeferDestroyFramebuffer(framebuffer);
    auto& list = BlitState::commands;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (!uniformA.IsNull()) Graphics::FreeBuffer(&uniformA);
    if (!uniformB.IsNull()) Graphics::FreeBuffer(&uniformB);
}

void BlitCommand::SetResolution(uint32_t newWidth, uint32_t newHeight) {
    width = newWidth;
    height = newHeight;
    dirty = true;
    BlitState::MarkSomeDirty();
    // Growing after marking the command dirty lets any growth raise the state to kRebuildAll;
    // MarkSomeDirty never lowers it.
    BlitState::GrowBlitSize(newWidth, newHeight);
}

}  // namespace orv
