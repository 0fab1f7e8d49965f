/*
 * Keeps every pipeline in a name-keyed map that owns it, plus a list of raw pointers in
 * registration order, and builds each pipeline from modules in shaderModules stored under
 * "<shader>\<stage>". AddPipeline first rejects a taken name. It then works on a copy of the
 * caller's settings and fills in the required vertex and fragment modules and the optional
 * forward-light module. Next it creates the pipeline against mainRenderPass and stores it together
 * with a copy of the caller's original settings. When a required stage is missing, the result is
 * the pipeline registered under the missing-shader name. AddEnginePipelines registers that
 * pipeline last, so engine pipelines added before it get null in that case. ClearPipelines
 * destroys and forgets every entry.
 */
#include "gpu/PipelineRegistry.h"

#include "core/Log.h"
#include "gpu/Swapchain.h"
#include "gpu/VertexStructure.h"

namespace Graphics {

std::map<std::string, orv::PipelineEntry> pipelineRegistry;
std::vector<orv::Pipeline*> pipelineList;

orv::Pipeline* fontPipeline = nullptr;
orv::Pipeline* spritePipeline = nullptr;
orv::Pipeline* colorSpritePipeline = nullptr;
orv::Pipeline* unlitColorTransparentPipeline = nullptr;
orv::Pipeline* blitEmptyPipeline = nullptr;
orv::Pipeline* blitSsaaPipeline = nullptr;
orv::Pipeline* blitDepthOfFieldPipeline = nullptr;
orv::Pipeline* sprite3dPipeline = nullptr;
orv::Pipeline* litPipeline = nullptr;
orv::Pipeline* unlitColorPipeline = nullptr;
orv::Pipeline* missingShaderPipeline = nullptr;

namespace {

// Serves as both the shader and the registration name of the fallback pipeline, so
// FallbackPipeline can find it by name.
constexpr const char* kMissingShader = ".engine/missing shader";

// Looks the fallback up in the registry rather than reading missingShaderPipeline, so it returns
// null until the fallback has been registered.
orv::Pipeline* FallbackPipeline() {
    auto found = pipelineRegistry.find(kMissingShader);
    return found == pipelineRegistry.end() ? nullptr : found->second.pipeline.get();
}

}  // namespace

bool IsPipelineNameFree(const std::string& name) {
    if (!pipelineRegistry.count(name)) return true;
    LogError("Failed to add Pipeline, there is already a pipeline named '" + name +
             "', please come up with a unique name.. like '" + orv::SuggestPipelineName(name) + "'.");
    return false;
}

bool FindShaderStage(const std::string& shader, const std::string& stage, const std::string& pipelineName,
                     orv::ShaderModule*& slot, bool optional) {
    // A module already placed in the settings by the caller is kept, and no lookup happens. A
    // lookup for shader ".engine/lit" and stage "vert" uses the key ".engine/lit\vert".
    if (slot) return true;
    auto found = shaderModules.find(shader + "\\" + stage);
    if (found != shaderModules.end()) {
        slot = found->second;
        return true;
    }
    // An optional stage that is absent fails without a log, and the slot stays null.
    if (!optional)
        LogError("shader '" + shader + "' is missing or broken! failed to create pipeline '" + pipelineName + "'.");
    return false;
}

orv::Pipeline* AddPipelineOnce(const std::string& shader, const std::string& name, const orv::PipelineSettings* settings) {
    const auto registered = pipelineRegistry.find(name);
    // Unlike AddPipeline, a taken name returns the existing pipeline with no error, even if
    // `shader` or `settings` differ from the first registration.
    if (registered != pipelineRegistry.end()) return registered->second.pipeline.get();
    return AddPipeline(shader, name, settings);
}

orv::Pipeline* AddPipeline(const std::string& shader, const std::string& name, const orv::PipelineSettings* settings) {
    if (!IsPipelineNameFree(name)) return nullptr;
    // Module lookup writes into this copy, so the caller's settings are never changed. Null
    // settings start from the defaults.
    orv::PipelineSettings working = settings ? *settings : orv::PipelineSettings();
    // On a missing stage, nothing is registered under `name`, so a later AddPipeline with the same
    // name can still succeed.
    if (!FindShaderStage(shader, "vert", name, working.vertexModule, false)) return FallbackPipeline();
    if (!FindShaderStage(shader, "frag", name, working.fragmentModule, false)) return FallbackPipeline();
    FindShaderStage(shader, "frag_fwd_light", name, working.forwardLightFragmentModule, true);
    orv::PipelineEntry entry;
    // The entry owns the created pipeline; every pointer handed out stays valid until
    // ClearPipelines.
    entry.pipeline.reset(orv::Pipeline::Create(&mainRenderPass, working));
    // Stores the caller's settings rather than `working`, so GetPipelineSettings returns the
    // modules as the caller gave them, not the ones found here.
    if (settings) entry.settings = std::make_unique<orv::PipelineSettings>(*settings);
    // The raw pointer is taken before the entry is moved into the map. Moving the unique_ptr keeps
    // the same object, so the pointer stays valid.
    orv::Pipeline* pipeline = entry.pipeline.get();
    pipelineRegistry.emplace(name, std::move(entry));
    pipelineList.push_back(pipeline);
    return pipeline;
}

orv::Pipeline* GetPipeline(const std::string& name) {
    auto found = pipelineRegistry.find(name);
    if (found != pipelineRegistry.end()) return found->second.pipeline.get();
    LogError("No pipeline found by the name '" + name + "'.");
    return nullptr;
}

orv::PipelineSettings GetPipelineSettings(const std::string& name) {
    auto found = pipelineRegistry.find(name);
    // A name registered with null settings is treated like an unknown name and yields default
    // settings.
    if (found == pipelineRegistry.end() || !found->second.settings) return {};
    return *found->second.settings;
}

void AddEnginePipelines() {
    // Layouts outlive the pipelines' registration: the settings copies point at them.
    static const orv::VertexStructure textVertex(40, {orv::POSITION_0, orv::UV_0, orv::INT, orv::COLOR_0});
    static const orv::VertexStructure lineVertex(28, {orv::POSITION_0, orv::COLOR_0});
    static const orv::VertexStructure positionOnly(12, {orv::POSITION_0});

    orv::PipelineSettings overlay;  // 2D on top of everything: blended, no depth
    overlay.alphaBlend = 1;
    overlay.depthTest = 0;
    overlay.depthWrite = 0;
    // Each variant starts from a copy of a base and overrides only its own fields. For example,
    // font is overlay plus the text vertex layout, and instancedLine is line with a position-only
    // layout.
    orv::PipelineSettings font = overlay;
    font.vertexLayout = &textVertex;
    orv::PipelineSettings blit;  // full-screen passes: no depth, no blending
    blit.depthTest = 0;
    blit.depthWrite = 0;
    orv::PipelineSettings line = overlay;
    line.primitiveMode = 1;
    line.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
    line.vertexLayout = &lineVertex;
    orv::PipelineSettings instancedLine = line;
    instancedLine.vertexLayout = &positionOnly;
    const orv::PipelineSettings defaults;

    // The missing-shader pipeline is registered last, so if any shader above lacks "vert" or
    // "frag", its global is set to null.
    fontPipeline = AddPipeline(".engine/font", "font", &font);
    spritePipeline = AddPipeline(".engine/sprite", "sprite", &overlay);
    colorSpritePipeline = AddPipeline(".engine/color_sprite", ".engine/color_sprite", &overlay);
    unlitColorTransparentPipeline = AddPipeline(".engine/unlit color", "unlit color transparent", &overlay);
    blitEmptyPipeline = AddPipeline(".engine/blit_empty", "blit_empty", &blit);
    blitSsaaPipeline = AddPipeline(".engine/blit_ssaa", ".engine/blit_ssaa", &blit);
    blitDepthOfFieldPipeline = AddPipeline(".engine/blit_depth_of_field", ".engine/blit_depth_of_field", &blit);
    // The ".engine/sprite" shader is registered twice under different names: once with overlay
    // settings and once here with default settings.
    sprite3dPipeline = AddPipeline(".engine/sprite", "sprite3d", &defaults);
    litPipeline = AddPipeline(".engine/lit", "lit", &defaults);
    // Null settings make GetPipelineSettings("errorMat") return the defaults.
    AddPipeline(".engine/error", "errorMat", nullptr);
    AddPipeline(".engine/UI_Button", "Zandrel/UI_Button", &defaults);
    unlitColorPipeline = AddPipeline(".engine/unlit color", "unlit color", &defaults);
    AddPipeline(".engine/debugLine", ".engine/debugLine", &line);
    AddPipeline(".engine/debugLine_instanced", ".engine/debugLine_instanced", &instancedLine);
    missingShaderPipeline = AddPipeline(kMissingShader, kMissingShader, nullptr);
}

void ClearPipelines() {
    // Destroy is called on each pipeline before clear() deletes the owning pointers. The
    // name-specific globals such as litPipeline are not changed here.
    for (auto& [name, entry] : pipelineRegistry)
        if (entry.pipeline) entry.pipeline->Destroy();
    pipelineRegistry.clear();
    pipelineList.clear();  // its pointers died with the entries
}

}  // namespace Graphics
