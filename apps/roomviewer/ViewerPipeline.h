#pragma once
// The viewer's own pipelines by name. A name is registered once per process, but the viewer
// asks for its pipelines on every start (tests start it more than once) and the golf game on
// every room load, so a name already registered answers with its pipeline, quietly.
#include <string>

namespace orv {
class Pipeline;
struct PipelineSettings;
}  // namespace orv

namespace rain {

/// The pipeline registered as `name`; when there is none, `shader`'s pipeline with `settings`
/// (null: the defaults) registered as `name` now. Main thread; needs the device.
orv::Pipeline* ViewerPipeline(const std::string& shader, const std::string& name, const orv::PipelineSettings* settings);

}  // namespace rain
