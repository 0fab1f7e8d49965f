// orv::Resources::LoadFont lives with the fonts: the text library sits on the resources, so the
// loader that builds a Font is compiled here rather than in resources/.
#include <fstream>

#include "core/Log.h"
#include "resources/LoaderParts.h"
#include "resources/Resources.h"
#include "ui/Font.h"

namespace orv {

namespace {
/// Pixel size every loaded font is rasterised at.
constexpr float kLoadPixelSize = 140.0f;
}  // namespace

sptr<Font*> Resources::LoadFont(const std::filesystem::path& path) {
    std::ifstream stream;
    uint32_t size = 0;
    uint64_t offset = 0;
    if (!resources::OpenSafeResource(path, stream, size, offset)) return {};
    try {
        return sptr<Font*>(new Font(stream, size, kLoadPixelSize));
    } catch (const FontError& error) {
        // The face did not open or the glyphs overflow the atlas: no font, and the program goes on.
        LogError(error.what());
        return {};
    }
}

}  // namespace orv
