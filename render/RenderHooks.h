#pragma once

namespace orv {

/// Installs the rendering module into the seams the lower layers leave open: the renderables'
/// material and release hooks, the transforms' GPU slots and descriptor sets, the canvas
/// upload, the lights' uniform blocks, the cameras' render-texture calls and the scripts' first
/// renderers. Start-up calls it once the buffer pools exist, before any object is made.
void InstallRenderHooks();

}  // namespace orv
