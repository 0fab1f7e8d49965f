#pragma once
// Console commands that look into rendering while the program runs: the frame cap, frustum
// culling, outlines of mesh and light bounds, the scene's spatial index of transforms, and a
// free camera. The drawing and the free camera work through named frame hooks of the console,
// whose bodies run once per frame. Main thread only.
#include <string>
#include <vector>

#include "core/Sptr.h"
#include "core/Vector3.h"

namespace orv {
class Camera;
}

namespace orv::commands {

struct CommandsRender {
    using Arguments = std::vector<std::string>;

    /// "fpsLimit <int>": frame interval 1/n s (n <= 0 means 1000000; no clamp to 1500).
    static void FpsLimit(Arguments& args);
    /// "showMeshBounds <on/off>": the "DrawMeshBounds" hook.
    static void ShowMeshBounds(Arguments& args);
    /// "culling <on/off>": the renderer's frustum culling.
    static void Culling(Arguments& args);
    /// "showLightBounds <on/off>": the "DrawLightBounds" hook.
    static void ShowLightBounds(Arguments& args);
    /// "showOctreeTransform <on/off>": the "showOctTransform" hook.
    static void ShowOctreeTransform(Arguments& args);
    /// "freecam <value>": the "freecam" hook, owning a flHeap_freecam.
    static void Freecam(Arguments& args);

    /// Hook bodies: 0 after drawing or moving, -1 without a main camera (or state).
    static int DrawMeshBounds(void* state);
    static int DrawLightBounds(void* state);
    static int ShowOctTransform(void* state);
    static int FreecamUpdate(void* state);

    /// The free camera's state; it lives exactly as long as the "freecam" hook.
    struct flHeap_freecam {
        /// Creates the free camera on window 0 in the active scene where the main camera is
        /// (copying its lens, clear colour and order) and disables the main camera.
        flHeap_freecam();
        /// Destroys the free camera and makes the former main camera main (and enabled) again.
        ~flHeap_freecam();
        flHeap_freecam(const flHeap_freecam&) = delete;
        flHeap_freecam& operator=(const flHeap_freecam&) = delete;

        sptr<Camera*> camera;
        sptr<Camera*> previousMainCamera;
        Vector3 euler;       ///< degrees: x pitch, y yaw, z roll, each in -180..180
        float speed = 5.0f;  ///< units per second
    };
};

}  // namespace orv::commands
