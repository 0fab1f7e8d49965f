#pragma once
// Pipelines by unique name. The engine registers its built-in pipelines at start-up;
// applications add theirs later. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Pipeline.h"

namespace orv {

/// A registered pipeline and the settings it was registered with (null when none were given).
struct PipelineEntry {
    std::unique_ptr<PipelineSettings> settings;
    std::unique_ptr<Pipeline> pipeline;
};

}  // namespace orv

namespace Graphics {

extern std::map<std::string, orv::PipelineEntry> pipelineRegistry;
/// Every registered pipeline, in registration order (the frame begin writes their misc sets).
extern std::vector<orv::Pipeline*> pipelineList;

/// Built-in pipelines the renderers and materials use directly; null until AddEnginePipelines.
extern orv::Pipeline* fontPipeline;
extern orv::Pipeline* spritePipeline;
extern orv::Pipeline* colorSpritePipeline;
extern orv::Pipeline* unlitColorTransparentPipeline;
extern orv::Pipeline* blitEmptyPipeline;
extern orv::Pipeline* blitSsaaPipeline;
extern orv::Pipeline* blitDepthOfFieldPipeline;
extern orv::Pipeline* sprite3dPipeline;
extern orv::Pipeline* litPipeline;
extern orv::Pipeline* unlitColorPipeline;
extern orv::Pipeline* missingShaderPipeline;

/// Builds `shader`'s pipeline against the main render pass and registers it as `name`. Null
/// when the name is taken; the ".engine/missing shader" pipeline (or null before it exists)
/// when the shader lacks "vert" or "frag".
orv::Pipeline* AddPipeline(const std::string& shader, const std::string& name,
                           const orv::PipelineSettings* settings = nullptr);
/// The pipeline registered as `name`; when there is none, `AddPipeline(shader, name, settings)`.
/// For callers that set up again (another camera, a room load): a taken name is no error here.
orv::Pipeline* AddPipelineOnce(const std::string& shader, const std::string& name,
                               const orv::PipelineSettings* settings = nullptr);
/// The pipeline registered as `name`, or null with "No pipeline found by the name '<name>'.".
orv::Pipeline* GetPipeline(const std::string& name);
/// A copy of the settings registered with `name`; the defaults when there are none.
orv::PipelineSettings GetPipelineSettings(const std::string& name);
/// Whether `name` is not registered; a taken name is logged with a suggestion.
bool IsPipelineNameFree(const std::string& name);
/// Fills `slot` with the module "<shader>\<stage>" unless it already holds one. A missing
/// required stage is logged, naming `pipelineName`.
bool FindShaderStage(const std::string& shader, const std::string& stage, const std::string& pipelineName,
                     orv::ShaderModule*& slot, bool optional);
/// Registers the engine's built-in pipelines (start-up, after the shader bundles).
void AddEnginePipelines();
/// Destroys every registered pipeline (shutdown, before the shader modules).
void ClearPipelines();

}  // namespace Graphics
