/*
 * Loads a room's numbered screen PNGs into raw images held by pointer in the room, deletes them
 * again, and copies or mirrors pixels of such images. LoadScreens takes each image out of its
 * unique_ptr, so every image it adds must later go through DeleteScreens.
 */
#include "apps/roomviewer/rwdata/ScreenImages.h"

#include "apps/roomviewer/rwdata/Text.h"
#include "core/image/Png.h"
#include "core/platform/PathResolver.h"

namespace vrn {

orv::RawImage::Pixel GetPixel(const orv::RawImage* image, int x, int y) {
    orv::RawImage::Pixel pixel(0, 0, 0, 255);
    const uint8_t* bytes = image->pixels + image->GetPixelOffset(x, y);
    pixel.r = bytes[0];
    pixel.g = bytes[1];
    pixel.b = bytes[2];
    if (image->channels == 4) pixel.a = bytes[3];
    return pixel;
}

std::unique_ptr<orv::RawImage> MirrorImageHorizontally(const orv::RawImage* source) {
    auto mirrored = std::make_unique<orv::RawImage>(source->width, source->height, true);
    for (int x = 0; x < source->width; ++x)
        for (int y = 0; y < source->height; ++y)
            mirrored->SetPixel(source->width - 1 - x, y, GetPixel(source, x, y));
    return mirrored;
}

void Room::LoadScreens(const std::filesystem::path& root, const std::string& name) {
    // root is joined as text, so it must already end in a separator.
    const std::string folder = root.string() + "world/" + RoomKindFolder(kind, region);
    for (int32_t i = 1; i <= screenCount; ++i) {
        const std::filesystem::path path = folder + name + "_" + std::to_string(i) + ".png";
        // A missing file is skipped without a gap, so if name_2.png is missing, screens[1] holds
        // name_3.png.
        if (!CheckFile(path, false)) continue;
        if (std::unique_ptr<orv::RawImage> image = orv::Png::LoadFile(orv::ResolvePathCase(path)))
            screens.push_back(image.release());
    }
}

void Room::DeleteScreens() {
    for (orv::RawImage* image : screens) {
        // Null entries are passed over.
        if (!image) continue;
        image->ownsPixels = 1;
        delete image;
    }
    screens.clear();
}

}  // namespace vrn
