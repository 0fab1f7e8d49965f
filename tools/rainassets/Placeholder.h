#pragma once
// The room viewer's placeholder screen, shown for a missing screen image or a failed room load:
// a screen image in the game's encoding (see tools/demogame/DemoGame.h) of sky with a white
// panel in the middle (effect colour "white" at full strength, which no demo screen uses) and
// the probe blocks every demo screen carries, so a test can tell it apart and compute its
// colours from the palette alike.
#include "tools/demogame/DemoGame.h"

namespace rain::placeholder {

/// The white panel: pixels from the image's top-left corner.
inline constexpr int kPanelX = 400, kPanelY = 250, kPanelWidth = 600, kPanelHeight = 300;

/// Texel (x, y) of the placeholder, y = 0 the file's top row.
inline demo::Rgb Texel(int x, int y) {
    for (const demo::Probe& probe : demo::ScreenProbes())
        if (x >= probe.x && x < probe.x + probe.width && y >= probe.y && y < probe.y + probe.height)
            return probe.color;
    if (x >= kPanelX && x < kPanelX + kPanelWidth && y >= kPanelY && y < kPanelY + kPanelHeight)
        return demo::ScreenPixel(true, 1, 0, 3, 255);
    return demo::kSky;
}

}  // namespace rain::placeholder
