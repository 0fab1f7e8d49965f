#pragma once
// Stand-in for the frame rendering driver while it is not built: every drawable window is
// cleared to black and presented, so the window shows, swapchain rebuilds run, and the frame
// path can be measured. The frame driver's prepare, render and present steps replace it.

namespace orv::ClearFrame {

/// Works off the window event queue (swapchain rebuilds, fullscreen switches), then begins the
/// frame on the GPU: globals, descriptor writes, buffer commands, deferred destruction, staged
/// copies and texture uploads.
void Prepare();

/// Clears and presents every window that is not minimised, has a drawable area and did not
/// change since this frame's window tick.
void DrawWindows();

}  // namespace orv::ClearFrame
