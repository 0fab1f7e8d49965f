#include "apps/roomviewer/ViewerPipeline.h"

#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"

namespace rain {

orv::Pipeline* ViewerPipeline(const std::string& shader, const std::string& name, const orv::PipelineSettings* settings) {
    // Looked up first: adding a taken name would log an error on every room load.
    const auto registered = Graphics::pipelineRegistry.find(name);
    if (registered != Graphics::pipelineRegistry.end()) return registered->second.pipeline.get();
    return Graphics::AddPipeline(shader, name, settings);
}

}  // namespace rain
