#pragma once
// The debug drawing on the device: a line mesh on a Renderer3D (".engine/debugLine") and the
// wire cubes as instances of one InstanceRenderer (".engine/debugLine_instanced", coloured per
// instance through "instance_colors"), both in the debug scene, refreshed by SubmitDraw from
// the frame's Drawing, and the labels as one text mesh on the overlay camera's canvas; recorded by the main camera after its own draw lists. Main thread only.
#include "core/Sptr.h"

namespace orv {
class InstanceRenderer;
class Object2D;
class Object3D;
class Renderer2D;
class Renderer3D;
}  // namespace orv

namespace orv::Debug {

/// The objects that carry the drawing; made by the first upload, in the debug scene
/// (`debugScene`, or the active scene before Init).
struct DrawingObjects {
    sptr<Object3D*> lineObject;
    sptr<Renderer3D*> lineRenderer;
    sptr<InstanceRenderer*> cubeRenderer;
    /// The labels: one mesh on the overlay camera's canvas, -1..1 spanning it on both axes.
    sptr<Object2D*> textObject;
    sptr<Renderer2D*> textRenderer;
};
inline DrawingObjects drawingObjects;

/// Points `uploadDrawing`, the main camera's extra renderables and the instance renderers'
/// bounds outlines at the device half.
void InstallDrawingDevice();
/// Destroys the line renderer, its object, the label renderer, the cube renderer and the label
/// object, then the drawing (shutdown).
void DestroyDrawingObjects();

}  // namespace orv::Debug
