#pragma once
// The engine's FreeType library: started once at start-up, before any font is made, and never
// released (faces come and go; the library lives as long as the process).
#include <ft2build.h>
#include FT_FREETYPE_H

namespace orv {

/// Engine-wide FreeType state. Main thread only.
class FontRasterizer {
public:
    /// Starts FreeType; on failure logs "An error occurred initializing FreeType!" and leaves
    /// the engine without fonts (every font made later fails with "Font Error."). Start-up goes
    /// on either way. A second call keeps the library it has.
    static void Init();
    /// Whether Init succeeded.
    static bool IsInitialised();
    /// The library handle; null until Init succeeds.
    static FT_Library Library();
};

}  // namespace orv
