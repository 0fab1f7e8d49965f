#pragma once
#include <cstdint>

#include "core/Sptr.h"
#include "core/Vector2.h"

namespace orv {

class Canvas;
class Object2D;

/// Seam to the canvases, which live above the 2D transforms and objects: the layout needs a
/// canvas's size, canvas root transforms refresh their canvas, and 2D objects join and leave one.
/// The canvas module installs these; until then canvases read as size (0, 0), refreshing does
/// nothing and objects are created on no canvas.
struct CanvasLink {
    /// The canvas size in UI units (width, height).
    static inline Vector2 (*size)(const Canvas& canvas) = nullptr;
    /// Resizes the canvas's child canvases and lays out every root object of it again.
    static inline void (*refreshLayout)(Canvas& canvas) = nullptr;
    /// Appends the object to the canvas's list (storing its index), parents its transform to the
    /// canvas and lays it out.
    static inline void (*addObject)(Canvas& canvas, const sptr<Object2D*>& object) = nullptr;
    /// Erases the object from the canvas's list (unless the canvas is being destroyed or is not
    /// the object's canvas) and clears the transform's canvas.
    static inline void (*removeObject)(Canvas& canvas, Object2D& object) = nullptr;
    /// The layer mask objects created on the canvas take.
    static inline uint64_t (*layerMask)(const Canvas& canvas) = nullptr;

    /// `size(canvas)`, or (0, 0) for no canvas or no hook.
    static Vector2 SizeOf(const Canvas* canvas) {
        return canvas != nullptr && size != nullptr ? size(*canvas) : Vector2(0, 0);
    }
};

}  // namespace orv
