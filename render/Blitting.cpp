/*
 * Runs the post-process chains between frames and inside the recording. Init builds a blitting
 * camera in its own scene and one Blitting instance, which owns two shared colour targets (each
 * with a full-canvas quad) and two depth images. It also installs hooks so that adding a pass or
 * changing a pass's material checks the material, allocates or keeps descriptor sets, uploads the
 * ORV_BLIT blocks and writes descriptors. FrameUpdate recreates the images when a resize was
 * requested and rebuilds the framebuffers of dirty commands, or of all commands. Swap flips
 * `toggle` so that each pass reads the image the previous pass drew.
 */
#include "render/Blitting.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "gpu/DeferredDestruction.h"
#include "gpu/DescriptorPool.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineLayoutPlan.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/RenderPass.h"
#include "gpu/VulkanDevice.h"
#include "gpu/memory/Buffer.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer2D.h"
#include "render/RenderTexture.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Scene.h"
#include "scene/Transform2D.h"

using orv::BlitState;

namespace {

// Ten floats of 4 bytes each, matching the `block` array that UpdateUniforms uploads.
constexpr uint32_t kBlockSize = 40;  // bytes of one ORV_BLIT block
// Both colour and depth images can be a render target, a sampled input and a transfer destination.
constexpr VkImageUsageFlags kColourUsage =
    VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
constexpr VkImageUsageFlags kDepthUsage =
    VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;

// Each call makes a separate material on the "blit_empty" pipeline. It serves as the hooks'
// default and as each quad's own material.
orv::sptr<orv::Material*> NewBlitEmptyMaterial() {
    return orv::sptr<orv::Material*>(new orv::Material(Graphics::GetPipeline("blit_empty")));
}

// The mipmap mode follows the filter, but maxLod 0 keeps sampling on the base level, which is the
// only level the blit images are created with.
VkSampler CreateSampler(VkFilter filter, VkSamplerAddressMode address) {
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.magFilter = info.minFilter = filter;
    info.mipmapMode = filter == VK_FILTER_LINEAR ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = info.addressModeV = info.addressModeW = address;
    info.anisotropyEnable = VK_FALSE;
    info.compareEnable = VK_FALSE;
    info.maxLod = 0.0f;
    VkSampler sampler = VK_NULL_HANDLE;
    // On failure this is logged and VK_NULL_HANDLE is returned to the caller.
    if (vkCreateSampler(vk::device, &info, nullptr, &sampler) != VK_SUCCESS) LogError("Failed to create blit sampler");
    return sampler;
}

// Depth formats need not filter linearly: nearest where the device cannot.
VkFilter DepthFilter(VkFormat format) {
    VkFormatProperties properties{};
    vkGetPhysicalDeviceFormatProperties(vk::physicalDevice, format, &properties);
    return (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT) ? VK_FILTER_LINEAR
                                                                                                : VK_FILTER_NEAREST;
}

// The framebuffer is sized to the shared BlitState size, not to any camera's size, with colour at
// attachment 0 and depth at 1. `pass` must match that attachment order. On failure it returns null
// after logging.
VkFramebuffer CreateFramebuffer(VkImageView colour, VkImageView depth, VkRenderPass pass = Blitting::renderPass) {
    const std::array<VkImageView, 2> views{colour, depth};
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = pass;
    info.attachmentCount = uint32_t(views.size());
    info.pAttachments = views.data();
    info.width = BlitState::width;
    info.height = BlitState::height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    if (vkCreateFramebuffer(vk::device, &info, nullptr, &framebuffer) != VK_SUCCESS) {
        LogError("Failed to create blit framebuffer");
        return VK_NULL_HANDLE;
    }
    return framebuffer;
}

// One allocation per handle in `pass.sets`, all against the layout at the pipeline's ORV_BLIT set
// index. The sets therefore follow that set's layout only.
void AllocateDescriptors(orv::BlitPass& pass) {
    orv::Pipeline* pipeline = pass.material->pipeline;
    const VkDescriptorSetLayout layout = pipeline->setLayouts[pipeline->GetBlitBinding().setIndex];
    for (orv::DescriptorSetHandle& set : pass.sets) vk::AllocateDescriptorSet(set, layout);
}

// The bindings `pipeline`'s ORV_BLIT set layout was made from. The pipeline keeps only the
// layout handle, so they are planned again from its stages, as its build planned them.
std::vector<VkDescriptorSetLayoutBinding> BlitSetBindings(orv::Pipeline& pipeline) {
    const orv::PipelineLayoutPlan plan =
        orv::PlanPipelineLayout(pipeline.vertexModule ? &pipeline.vertexModule->reflection : nullptr,
                                pipeline.fragmentModule ? &pipeline.fragmentModule->reflection : nullptr);
    // An index past the planned sets gives an empty list, which SameBlitSetLayout then treats as a
    // mismatch.
    const size_t index = pipeline.GetBlitBinding().setIndex;
    return index < plan.sets.size() ? plan.sets[index].bindings : std::vector<VkDescriptorSetLayoutBinding>{};
}

// Whether sets allocated for `previous`'s ORV_BLIT set can be bound with `next`'s: Vulkan takes
// a set of any identically defined layout (same bindings, types, counts and stages). Both
// pipelines live until shutdown, so the older layout outlives the sets.
bool SameBlitSetLayout(const orv::Material* previous, const orv::Material& next) {
    // A missing pipeline on either side counts as different, so the caller allocates anew.
    if (previous == nullptr || previous->pipeline == nullptr || next.pipeline == nullptr) return false;
    // The same pipeline object trivially shares its layout, so no replanning is needed.
    if (previous->pipeline == next.pipeline) return true;
    const std::vector<VkDescriptorSetLayoutBinding> a = BlitSetBindings(*previous->pipeline);
    const std::vector<VkDescriptorSetLayoutBinding> b = BlitSetBindings(*next.pipeline);
    const auto same = [](const VkDescriptorSetLayoutBinding& x, const VkDescriptorSetLayoutBinding& y) {
        return x.binding == y.binding && x.descriptorType == y.descriptorType &&
               x.descriptorCount == y.descriptorCount && x.stageFlags == y.stageFlags &&
               x.pImmutableSamplers == y.pImmutableSamplers;
    };
    // The four-iterator std::equal also requires equal lengths. An empty binding list never
    // matches, even against another empty one. Immutable samplers are compared by pointer.
    return !a.empty() && std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// Prepares a pass for its material, `previous` being the one its sets were made for (empty for a
// new pass). The checks come first: an unsuitable material leaves the pass without sets, so the
// recording skips it instead of binding sets made for another layout. A suitable one keeps the
// sets when they fit its ORV_BLIT set layout (a depth binding, for one, makes another layout)
// and gets new ones otherwise; the blocks are uploaded before the descriptors point at them.
void OnMaterialSet(orv::BlitPass& pass, const orv::sptr<orv::Material*>& previous) {
    // The check runs before any allocation, so a rejected material never holds sets and
    // WriteDescriptors returns early for it.
    if (!Blitting::IsSuitable(pass)) {
        pass.FreeSets();
        return;
    }
    // For a new pass, `previous` is empty: Get() gives null, SameBlitSetLayout returns false, and
    // fresh sets are allocated. A material swap on the same pipeline keeps the existing sets.
    if (!pass.HasSets() || !SameBlitSetLayout(previous.Get(), *pass.material)) {
        pass.FreeSets();
        AllocateDescriptors(pass);
    }
    // A pass not yet attached to a camera has no command to upload into. WriteDescriptors returns
    // early for such a pass as well.
    if (pass.camera != nullptr) Blitting::UpdateUniforms(pass.camera->blitCommand);
    Blitting::WriteDescriptors(pass);
}

// A pass appended to a chain: prepared as one that had no material before.
void OnPassAdded(orv::BlitChain&, orv::BlitPass& pass) { OnMaterialSet(pass, {}); }

}  // namespace

// ---- BlitTarget --------------------------------------------------------------------------------

namespace orv {

// One mip level, optimal tiling, device-local, at the shared BlitState size. The format is the
// render textures' main colour format, so the images match what the cameras draw.
void BlitTarget::CreateImage() {
    const VkFormat format = RenderTexture::MainColourFormat();
    colour = vk::Image(BlitState::width, BlitState::height, 1, format, VK_IMAGE_TILING_OPTIMAL, kColourUsage,
                       VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, VK_IMAGE_ASPECT_COLOR_BIT, &memory, false);
    view = vk::CreateImageView(colour.image, format, VK_IMAGE_ASPECT_COLOR_BIT, 1);
    sampler = CreateSampler(VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE);
}

// The GPU objects are queued through the deferred-destruction calls rather than destroyed here.
// The handles are reset so the target reads as released until CreateImage runs again.
void BlitTarget::ReleaseImage() {
    colour.Release();
    vk::DeferFreeMemory(memory);
    vk::DeferDestroyImageView(view);
    vk::DeferDestroySampler(sampler);
    memory = VK_NULL_HANDLE;
    view = VK_NULL_HANDLE;
    sampler = VK_NULL_HANDLE;
}

}  // namespace orv

// ---- module ------------------------------------------------------------------------------------

void Blitting::Init(int count, int, int) {
    // With a count above 1 this still makes the render pass, scene and camera, but the check at
    // 214 creates no instance.
    if (count > 1) LogError("Blitting::Init(): 2+ instances not supported yet.");
    // Must exist before any command is rebuilt, because CreateFramebuffer defaults to this pass.
    vk::CreateRenderPass(renderPass, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_ATTACHMENT_LOAD_OP_CLEAR, false, true, true);
    orv::BlitHooks::passAdded = &OnPassAdded;
    orv::BlitHooks::materialSet = &OnMaterialSet;
    orv::BlitHooks::defaultMaterial = &NewBlitEmptyMaterial;
    scene = new orv::Scene("blitting scene");
    // The blitting scene is made active only while its camera and the instance's quads are
    // created, and the previous scene is restored afterwards. The final BindCanvas({}) leaves no
    // canvas bound.
    orv::Scene* previous = Orv::GetActiveScene();
    Orv::SetActiveScene(scene);
    camera = Camera::Create(Camera::kDefaultWidth, Camera::kDefaultHeight, 0);
    camera->SetRenderTargetWindow(0);
    camera->SetAutoResize(true);
    camera->clearMode = 3;
    camera->clearColor = orv::Color(1, 0, 0, 1);
    if (count == 1) instance = new Blitting();
    Orv::SetActiveScene(previous);
    Orv::BindCanvas({});
}

void Blitting::FrameUpdate() {
    if (instance == nullptr) return;
    // Resizing comes first: CreateImages sets kRebuildAll, so every command in the loop below then
    // gets framebuffers and descriptors on the new views in the same call.
    instance->ResizeIfRequested();
    const bool all = BlitState::state == BlitState::kRebuildAll;
    if (BlitState::state != BlitState::kClean) {
        for (BlitCommand* command : BlitState::commands) {
            // Under kRebuildAll every command is rebuilt. Under any other non-clean state only the
            // commands marked dirty are rebuilt.
            if (!all && !command->dirty) continue;
            command->dirty = false;
            Rebuild(*command, instance);
            UpdateUniforms(*command);
        }
    }
    // Cleared even without an instance having work, so a request raised during this frame's
    // rebuild loop would be dropped.
    BlitState::state = BlitState::kClean;
    BlitState::resizeRequested = false;
}

void Blitting::Shutdown() {
    // The destructor releases the images and quads while the blitting camera still exists.
    delete instance;
    instance = nullptr;
    camera.Destroy();
    // The engine's scene teardown may have deleted the blitting scene already.
    if (std::find(Orv::scenes.begin(), Orv::scenes.end(), scene) != Orv::scenes.end()) delete scene;
    scene = nullptr;
    if (renderPass != VK_NULL_HANDLE) vkDestroyRenderPass(vk::device, renderPass, nullptr);
    renderPass = VK_NULL_HANDLE;
    // The hooks are cleared last, so later chain edits find no hook instead of reaching a deleted
    // instance.
    orv::BlitHooks::passAdded = nullptr;
    orv::BlitHooks::materialSet = nullptr;
    orv::BlitHooks::defaultMaterial = nullptr;
}

// The quads are made before the images. CreateImages also marks every command for rebuild, to run
// at the next FrameUpdate.
Blitting::Blitting() {
    CreateQuad(targetA);
    CreateQuad(targetB);
    targetA.owner = targetB.owner = this;
    CreateImages();
}

Blitting::~Blitting() {
    ReleaseImages();
    // Releasing each handle also releases its shared object, so no quad survives the instance.
    for (orv::BlitTarget* target : {&targetA, &targetB}) {
        target->quadMaterial = nullptr;
        target->quadRenderer = nullptr;
        target->quad.Destroy();
    }
}

// A quad filling the blitting camera's canvas, drawn by the passes with their materials.
void Blitting::CreateQuad(orv::BlitTarget& target) {
    // The blitting camera's canvas is bound only around the creation, so the quad object lands on
    // it and later objects do not.
    Orv::BindCanvas(camera->GetCanvas());
    target.quad = orv::Object2D::Create("unnamed object");
    orv::Transform2D& transform = target.quad->GetTransform2D();
    transform.SetAnchor(&orv::Transform2D::Anchor_Middle);
    transform.SetScaleMode(&orv::Transform2D::ScaleMode_StretchXY);
    transform.SetUiScale(2.0f, 2.0f);
    target.quadRenderer = target.quad->AddComponent<orv::Renderer2D>();
    target.quadRenderer->SetMesh(orv::Mesh::CreateQuad(true));
    target.quadMaterial = NewBlitEmptyMaterial();
    target.quadRenderer->SetMaterial(target.quadMaterial);
    Orv::BindCanvas({});
}

void Blitting::CreateImages() {
    targetA.CreateImage();
    targetB.CreateImage();
    // Any framebuffer made on the old views is stale from here on, so the rebuild-everything state
    // is set.
    BlitState::state = BlitState::kRebuildAll;
    CreateDepth(depthA);
    CreateDepth(depthB);
}

void Blitting::CreateDepth(orv::BlitDepth& depth) {
    const VkFormat format = vk::FindDepthFormat(true);
    // The depth format is chosen with stencil, and the image carries both aspects. The render pass
    // attachment therefore uses the two-aspect view.
    depth.image = vk::Image(BlitState::width, BlitState::height, 1, format, VK_IMAGE_TILING_OPTIMAL, kDepthUsage,
                            VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                            VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, &depth.memory, false);
    // Attachments show both aspects; a sampled view may show only one.
    depth.attachmentView =
        vk::CreateImageView(depth.image.image, format, VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, 1);
    depth.sampledView = vk::CreateImageView(depth.image.image, format, VK_IMAGE_ASPECT_DEPTH_BIT, 1);
    // Repeat addressing, and nearest filtering when the depth format lacks linear filtering.
    depth.sampler = CreateSampler(DepthFilter(format), VK_SAMPLER_ADDRESS_MODE_REPEAT);
}

void Blitting::ReleaseDepth(orv::BlitDepth& depth) {
    depth.image.Release();
    vk::DeferFreeMemory(depth.memory);
    vk::DeferDestroyImageView(depth.attachmentView);
    vk::DeferDestroyImageView(depth.sampledView);
    vk::DeferDestroySampler(depth.sampler);
    // Resetting to a default BlitDepth nulls every handle, so a later release queues nothing for
    // stale handles.
    depth = orv::BlitDepth{};
}

void Blitting::ReleaseImages() {
    targetA.ReleaseImage();
    targetB.ReleaseImage();
    ReleaseDepth(depthA);
    ReleaseDepth(depthB);
}

void Blitting::ResizeIfRequested() {
    // Nothing happens until a camera has raised the request. Otherwise the old images are all
    // released before the new ones are made at the current shared size.
    if (!BlitState::resizeRequested) return;
    ReleaseImages();
    CreateImages();
}

void Blitting::Swap(VkCommandBuffer cmd) {
    // After the flip, the image the last pass drew becomes current and is made readable. The one
    // that was read becomes the next colour attachment. With toggle 1 (A current), a Swap makes B
    // current and A the attachment.
    toggle = toggle ? 0 : 1;
    MoveTargetToShaderRead(cmd, true);
    MoveTargetToColourAttachment(cmd, false);
}

void Blitting::SetCamera(Camera* blitted, BlitChain* chain) {
    // Stored on the target that is current when called, so it moves with the toggle.
    GetCurrentTarget().camera = blitted;
    GetCurrentTarget().chain = chain;
}

void Blitting::MoveTargetToColourAttachment(VkCommandBuffer cmd, bool current) {
    (current ? GetCurrentTarget() : GetOtherTarget()).colour.TransitionLayout(VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, cmd);
}

void Blitting::MoveTargetToShaderRead(VkCommandBuffer cmd, bool current) {
    orv::BlitTarget& target = current ? GetCurrentTarget() : GetOtherTarget();
    // A never-written image has nothing to keep: sampling it before a pass wrote it reads zeros
    // only after a transition, which is what this records.
    target.colour.TransitionLayout(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, cmd);
}

// ---- commands and passes -----------------------------------------------------------------------

const orv::BlitDepth& Blitting::DepthFor(const BlitCommand& command) const {
    // The blitting camera's framebuffers serve the intermediate passes, while depth image A is
    // sampled: they take depth image B.
    return command.camera == BlitCamera() ? depthB : depthA;
}

// All four framebuffers are dropped. Only the two main ones are recreated here, so the pre-pass
// ones are remade lazily by OtherPrepassFramebuffer on the new views.
void Blitting::Rebuild(BlitCommand& command, Blitting* blitting) {
    if (blitting == nullptr) blitting = instance;
    if (blitting == nullptr) return;
    const orv::BlitDepth& depth = blitting->DepthFor(command);
    for (VkFramebuffer* framebuffer : {&command.framebufferA, &command.framebufferB, &command.prepassFramebufferA,
                                       &command.prepassFramebufferB}) {
        if (*framebuffer != VK_NULL_HANDLE) vk::DeferDestroyFramebuffer(*framebuffer);
        *framebuffer = VK_NULL_HANDLE;
    }
    command.framebufferA = CreateFramebuffer(blitting->targetA.view, depth.attachmentView);
    command.framebufferB = CreateFramebuffer(blitting->targetB.view, depth.attachmentView);
    // Descriptor writes are repeated because the sets point at the image views and samplers, which
    // a resize replaces.
    if (command.camera != nullptr)
        for (BlitPass& pass : command.camera->blitChain.passes) WriteDescriptors(pass);
    command.dirty = false;
}

// A framebuffer is only valid for the view it was made on. Caching one per image lets the toggle
// pick a matching one without recreating it each frame.
VkFramebuffer Blitting::OtherPrepassFramebuffer(BlitCommand& command, VkRenderPass prepassPass) {
    if (instance == nullptr || prepassPass == VK_NULL_HANDLE) return VK_NULL_HANDLE;
    // One framebuffer per image, as GetOtherFramebuffer picks them: B while A is current (toggle 1).
    VkFramebuffer& framebuffer = instance->toggle ? command.prepassFramebufferB : command.prepassFramebufferA;
    if (framebuffer == VK_NULL_HANDLE)
        framebuffer = CreateFramebuffer(instance->GetOtherTarget().view, instance->DepthFor(command).attachmentView,
                                        prepassPass);
    return framebuffer;
}

void Blitting::UpdateUniforms(BlitCommand& command) {
    // The buffers are created once per command, here at the first upload.
    if (command.uniformA.IsNull()) Graphics::CreateBuffer(kBlockSize, &command.uniformA, Graphics::BufferType_UniformDevice);
    if (command.uniformB.IsNull()) Graphics::CreateBuffer(kBlockSize, &command.uniformB, Graphics::BufferType_UniformDevice);
    const Camera* blitCamera = BlitCamera();
    const float blitW = blitCamera ? float(blitCamera->GetPixelSize().x) : 0.0f;
    const float blitH = blitCamera ? float(blitCamera->GetPixelSize().y) : 0.0f;
    // Blocks A and B share the same float slots. In order these are the shared size, the sampled
    // image's size, the blitting camera's size, the camera's size, then near and far. For a
    // 1280x720 camera with a 1920x1080 blitting camera, A carries 1280, 720 in slots 2-3 and B
    // carries 1920, 1080.
    const float cameraW = float(command.width), cameraH = float(command.height);
    // A command with no camera uploads 0 for near and far, and a missing blitting camera gives 0
    // for its size.
    const float nearPlane = command.camera ? command.camera->GetNearPlane() : 0.0f;
    const float farPlane = command.camera ? command.camera->GetFarPlane() : 0.0f;
    float block[10] = {float(BlitState::width), float(BlitState::height), cameraW, cameraH, blitW, blitH,
                       cameraW, cameraH, nearPlane, farPlane};
    Graphics::BufferData(&command.uniformA, 0, kBlockSize, block);
    // Later passes read what the previous pass drew at the blitting camera's size.
    block[2] = blitW;
    block[3] = blitH;
    Graphics::BufferData(&command.uniformB, 0, kBlockSize, block);
}

bool Blitting::IsSuitable(const BlitPass& pass) {
    orv::Material* material = pass.material.Get();
    // The literal name "nullptr" only labels the log line when no material is set.
    const std::string name = material != nullptr ? material->name : "nullptr";
    orv::Pipeline* pipeline = material != nullptr ? material->pipeline : nullptr;
    // The first check reads the pipeline's reflected ORV_BLIT binding. The second asks the
    // material for the sampler by name, so both must be present.
    if (pipeline == nullptr || pipeline->GetBlitBinding().setIndex == orv::ShaderReflection::kAbsent) {
        LogError("Camera Blit Material '" + name + "' is not a suitable blit material.  It lacks the ORV_BLIT buffer.");
        return false;
    }
    int32_t set = -1, binding = -1;
    material->FindBinding(orv::kBlitSamplerName, set, binding);
    if (binding < 0) {
        LogError("Camera Blit Material '" + name +
                 "' is not a suitable blit material.  It lacks the ORV_BLIT_SAMPLER sampler.");
        return false;
    }
    return true;
}

void Blitting::WriteDescriptors(BlitPass& pass) {
    // Returns early for passes the suitability check emptied, and for passes with no instance or
    // no camera.
    if (!pass.HasSets() || instance == nullptr || pass.camera == nullptr) return;
    orv::Material& material = *pass.material;
    BlitCommand& command = pass.camera->blitCommand;
    const uint32_t blitBinding = material.pipeline->GetBlitBinding().binding;
    // The index picks the block. With four sets, sets 0 and 1 get block A, the first-pass sizes,
    // and sets 2 and 3 get block B.
    for (size_t i = 0; i < pass.sets.size(); ++i)
        vk::WriteBufferDescriptor(pass.sets[i], blitBinding, i < 2 ? command.uniformA : command.uniformB, false);
    int32_t set = -1, binding = -1;
    material.FindBinding(orv::kBlitSamplerName, set, binding);
    if (binding >= 0) {
        for (size_t i = 0; i < pass.sets.size(); ++i) {
            // Even-indexed sets sample target A and odd ones sample target B. Together with the
            // block choice, the four sets cover each image for a first or a later pass.
            const orv::BlitTarget& target = i % 2 == 0 ? instance->targetA : instance->targetB;
            vk::WriteImageDescriptor(pass.sets[i], uint32_t(binding), target.sampler, target.view,
                                     VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        }
    }
    // Optional. When the material declares it, every set samples depth image A regardless of its
    // index.
    material.FindBinding("ORV_BLIT_DEPTH", set, binding);
    if (binding >= 0)
        for (orv::DescriptorSetHandle& handle : pass.sets)
            vk::WriteImageDescriptor(handle, uint32_t(binding), instance->depthA.sampler, instance->depthA.sampledView,
                                     VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
}
