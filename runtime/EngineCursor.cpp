#include <GLFW/glfw3.h>

#include "core/image/Image.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "resources/Resources.h"
#include "runtime/WindowCallbacks.h"

namespace Orv {

namespace {
constexpr const char* kCursorImage = ".engine/cursors/orv_cursor.png";
// The arrow's tip in the image, pixels from its top-left corner.
constexpr int kHotSpotX = 1;
constexpr int kHotSpotY = 2;
}  // namespace

void LoadEngineCursor() {
    const orv::sptr<orv::Image*> image = orv::Resources::LoadImage(kCursorImage);
    if (!image || image->channels != 4 || !Graphics::mainWindow) return;
    // RGBA rows top first, as the PNG decoder gives them; GLFW copies the pixels during the call.
    const GLFWimage cursor{static_cast<int>(image->width), static_cast<int>(image->height), image->pixels};
    GLFWcursor* made = glfwCreateCursor(&cursor, kHotSpotX, kHotSpotY);
    if (!made) return;
    if (engineCursor) glfwDestroyCursor(engineCursor);
    engineCursor = made;
    glfwSetCursor(Graphics::mainWindow->handle, engineCursor);
}

}  // namespace Orv
