#pragma once
// The debug drawing on the device: a line mesh on a Renderer3D (".engine/debugLine") and the
// wire cubes as instances of one InstanceRenderer (".engine/debugLine_instanced", coloured per
// instance through "instance_colors"), both in the debug scene, refreshed by SubmitDraw from
// the frame's Drawing and recorded by the main camera after its own draw lists. Main thread only.
#include "core/Sptr.h"

namespace orv {
class InstanceRenderer;
class Object3D;
class Renderer3D;
}  // namespace orv

namespace orv::Debug {

/// The objects that carry the drawing; made by the first upload, in the debug scene
/// (`debugScene`, or the active scene before Init).
struct DrawingObjects {
    sptr<Object3D*> lineObject;
    sptr<Renderer3D*> lineRenderer;
    sptr<InstanceRenderer*> cubeRenderer;
};
inline DrawingObjects drawingObjects;

/// Points `uploadDrawing`, the main camera's extra renderables and the instance renderers'
/// bounds outlines at the device half.
void InstallDrawingDevice();
/// Destroys the line renderer, its object and the cube renderer, then the drawing (shutdown).
void DestroyDrawingObjects();

}  // namespace orv::Debug
