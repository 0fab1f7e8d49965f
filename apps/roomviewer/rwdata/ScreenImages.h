#pragma once
#include <cstdint>
#include <memory>

#include "apps/roomviewer/rwdata/Room.h"
#include "core/image/RawImage.h"

// Image helpers of the region job's mirror tooling, on the engine's CPU-side images.

namespace vrn {

/// A copy of `source` with left and right exchanged, always with four channels (alpha 255
/// where the source has none). The source is unchanged.
std::unique_ptr<orv::RawImage> MirrorImageHorizontally(const orv::RawImage* source);

/// The pixel at (x, y), y from the top, as r, g, b, a (a = 255 for a three-channel image).
/// A position outside the image takes the image's fatal path.
orv::RawImage::Pixel GetPixel(const orv::RawImage* image, int x, int y);

}  // namespace vrn
