#pragma once
// What a hot reload of the room keeps: palette and fade palette positions, the effect colours
// and every fade slider, taken before the room is read again and put back after.
#include <cstdint>
#include <vector>

namespace rain {

class Rain;

struct ViewState {
    int32_t paletteIndex = 0;        ///< position in the registry's number list
    int32_t fadePaletteIndex = 0;    ///< position in the same list (or a stale palette number)
    int32_t effectA = 0;             ///< the effect A box's number, 0 when it holds none
    int32_t effectB = 0;             ///< the effect B box's number, 0 when it holds none
    std::vector<float> sliderValues;  ///< every fade slider's value, in screen order

    /// Takes the viewer's current palette state.
    void Capture(const Rain& viewer);
    /// Applies it again (positions looked up bounds-checked) and sets the sliders back.
    void Restore(Rain& viewer) const;
};

}  // namespace rain
