/*
 * Keeps one FreeType library handle for the process in a file-local variable; Init starts FreeType
 * into a local first, so the handle is set only on success.
 */
#include "ui/FontRasterizer.h"

#include "core/Log.h"

namespace orv {

namespace {
FT_Library library = nullptr;
}  // namespace

void FontRasterizer::Init() {
    if (library) return;
    FT_Library started = nullptr;
    if (FT_Init_FreeType(&started) != 0) {
        LogError("An error occurred initializing FreeType!");
        return;
    }
    library = started;
}

bool FontRasterizer::IsInitialised() { return library != nullptr; }

FT_Library FontRasterizer::Library() { return library; }

}  // namespace orv
