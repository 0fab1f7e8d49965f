/*
 * Checks the room-screen image helpers: mirroring raw images and loading a room's numbered screen
 * PNGs. The mirror test builds tiny RGB and RGBA images and compares the pixels read back through
 * GetPixel. The load test writes one PNG into a temporary folder whose folder names differ in case
 * from the room's name. It then asks a room with two screens to load them, checks the console
 * warning for the missing second screen, and checks that DeleteScreens empties the list.
 */
#include <gtest/gtest.h>

#include "apps/roomviewer/rwdata/ScreenImages.h"
#include "core/image/Png.h"
#include "tests/rwdata/RwTestSupport.h"

namespace {

using Pixel = orv::RawImage::Pixel;

void ExpectPixel(const Pixel& p, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    EXPECT_EQ(p.r, r);
    EXPECT_EQ(p.g, g);
    EXPECT_EQ(p.b, b);
    EXPECT_EQ(p.a, a);
}

TEST(ScreenImages, MirrorSwapsColumnsAndAddsAlpha) {
    orv::RawImage rgb(2, 1, false);
    rgb.SetPixel(0, 0, Pixel(1, 2, 3, 9));
    rgb.SetPixel(1, 0, Pixel(4, 5, 6, 9));
    // The RGB source has no alpha channel, so GetPixel reports 255 rather than the 9 passed to
    // SetPixel.
    ExpectPixel(vrn::GetPixel(&rgb, 0, 0), 1, 2, 3, 255);

    const std::unique_ptr<orv::RawImage> mirrored = vrn::MirrorImageHorizontally(&rgb);
    ASSERT_EQ(mirrored->channels, 4);
    ASSERT_EQ(mirrored->width, 2);
    // Mirroring a 2x1 image swaps its two columns, so the (4,5,6) pixel now comes first.
    ExpectPixel(vrn::GetPixel(mirrored.get(), 0, 0), 4, 5, 6, 255);
    ExpectPixel(vrn::GetPixel(mirrored.get(), 1, 0), 1, 2, 3, 255);

    orv::RawImage rgba(1, 2, true);
    rgba.SetPixel(0, 0, Pixel(1, 1, 1, 7));
    rgba.SetPixel(0, 1, Pixel(2, 2, 2, 8));
    const auto tall = vrn::MirrorImageHorizontally(&rgba);
    // A one-column image mirrors onto itself, and the alpha of 8 it already had is kept.
    ExpectPixel(vrn::GetPixel(tall.get(), 0, 1), 2, 2, 2, 8);
}

TEST(ScreenImages, LoadScreensFromAMixedCaseFolder) {
    orv::test::TempFolder temp;
    orv::RawImage image(3, 2, true);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) image.SetPixel(x, y, Pixel(uint8_t(x), uint8_t(y), 7, 255));
    std::filesystem::create_directories(temp.path / "World" / "Xx-Rooms");
    // The file name is lower case under 'World/Xx-Rooms', while the room's region and name below
    // are upper case.
    ASSERT_TRUE(orv::Png::WriteFile(image, temp.path / "World" / "Xx-Rooms" / "xx_a01_1.png", true));

    vrn::Room room;
    room.region = "XX";
    room.name = "XX_A01";
    room.screenCount = 2;
    const std::string out =
        rwtest::StdoutOf([&] { room.LoadScreens(temp.path.string() + "/", room.name); });
    ASSERT_EQ(room.screens.size(), 1u);
    EXPECT_EQ(room.screens[0]->width, 3);
    // With screenCount 2, screens 1 and 2 are requested. Only screen 1 exists, so one screen loads
    // and the missing one is reported by its upper-case name.
    EXPECT_NE(out.find("XX_A01_2.png\" not found. ]"), std::string::npos) << out;
    room.DeleteScreens();
    EXPECT_TRUE(room.screens.empty());
}

}  // namespace
