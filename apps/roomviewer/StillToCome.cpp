// Placeholders for operations of later issues that this code already calls, so the
// viewer links and runs: each logs nothing and changes only what its caller relies on. Delete a
// definition here when its real one lands in its own file.
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/Viewer.h"

namespace rain {

// Issue 36, Room viewer II (per-frame update).
void Rain::Update() {}

// Issue 36, Room viewer II (room loading): the request is stored as the real load stores it.
void Rain::LoadRoom(const std::string& region, const std::string& name, int screen,
                    const std::filesystem::path& folder) {
    roomRequest = RoomRequest{region, name, screen, folder};
}

// Issue 36, Room viewer II (palettes): the placeholder image and the fade sliders.
void ReleasePlaceholderTexture() {}
void PaletteControls::DestroySliders() { sliders.clear(); }

}  // namespace rain
