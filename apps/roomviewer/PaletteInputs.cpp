// The palette controls' four number boxes belong to the viewer object; Shutdown frees them.
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/TextInput.h"

namespace rain {

void PaletteControls::DeleteInputs() {
    for (TextInput** input : {&paletteInput, &fadePaletteInput, &effectAInput, &effectBInput}) {
        delete *input;
        *input = nullptr;
    }
}

}  // namespace rain
