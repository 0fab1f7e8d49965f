/*
 * Checks the three placed-object readers, FreeformRect, GridSnapBox and HandleObject. Each turns a
 * vrn::SettingsEntry into typed fields with FromEntry, gives it back with ToEntry and mirrors it
 * horizontally with Mirror. A reader accepts only names in its own kind list; any other name
 * returns a default object with isKind false.
 */
#include <gtest/gtest.h>

#include "apps/roomviewer/rwdata/PlacedObjects.h"
#include "tests/rwdata/RwTestSupport.h"

namespace {

using rwtest::StdoutOf;

// Builds an entry from a name, a position and a "~"-separated data string.
vrn::SettingsEntry Entry(const char* name, float x, float y, const char* data) {
    vrn::SettingsEntry e;
    e.name = name;
    e.x = x;
    e.y = y;
    e.data = data;
    return e;
}

// "Vine" is only a handle kind, so the rect and box readers leave every field at its default. Kind
// lookup is case sensitive, so "vine" is not found.
TEST(PlacedObjects, KindListsDecideWhichRecordReads) {
    EXPECT_EQ(vrn::FreeformRectKinds.size(), 6u);
    EXPECT_EQ(vrn::GridSnapBoxKinds.size(), 3u);
    EXPECT_EQ(vrn::HandleKinds.size(), 13u);
    const vrn::SettingsEntry vine = Entry("Vine", 1, 2, "3~4");
    EXPECT_TRUE(vrn::HandleObject::FromEntry(vine).isKind);
    const vrn::FreeformRect rect = vrn::FreeformRect::FromEntry(vine);
    EXPECT_FALSE(rect.isKind);
    EXPECT_TRUE(rect.name.empty());
    EXPECT_EQ(rect.position.x, 0);
    const vrn::GridSnapBox box = vrn::GridSnapBox::FromEntry(vine);
    EXPECT_FALSE(box.isKind);
    EXPECT_EQ(box.size.x, 0);
    EXPECT_FALSE(vrn::IsKindInList(vrn::HandleKinds, "vine"));
}

// A free-form rect reads six numbers from its data as three points and keeps anything after them
// as rest. The third and fourth cases show that missing numbers are written back as 0 and that an
// empty trailing piece is dropped.
TEST(PlacedObjects, FreeformRectReadWriteMirror) {
    struct Case {
        const char* data;
        float p3y;
        const char* rest;
        const char* written;
    } cases[] = {
        {"1~2~3~4~5~6~a~b", 6, "a~b", "1~2~3~4~5~6~a~b"},
        {"1~2~3~4~5~6", 6, "", "1~2~3~4~5~6"},
        {"1~2~3", 0, "", "1~2~3~0~0~0"},
        {"0.5~-2~3~4~5~6~", 6, "", "0.5~-2~3~4~5~6"},
    };
    for (const Case& c : cases) {
        const vrn::FreeformRect r = vrn::FreeformRect::FromEntry(Entry("SpotLight", 100, 7, c.data));
        ASSERT_TRUE(r.isKind);
        EXPECT_EQ(r.point3.y, c.p3y) << c.data;
        EXPECT_EQ(r.rest, c.rest) << c.data;
        const vrn::SettingsEntry back = vrn::FreeformRect::ToEntry(r);
        EXPECT_EQ(back.data, c.written) << c.data;
        EXPECT_EQ(back.name, "SpotLight");
        EXPECT_EQ(back.x, 100);
        EXPECT_EQ(back.y, 7);
    }
    vrn::FreeformRect r = vrn::FreeformRect::FromEntry(Entry("LightBeam", 100, 7, "10~5~-3~1~0~2"));
    // Mirror(960) maps the position x to 960 - 100 = 860 and negates each point's x; every y
    // stays.
    r.Mirror(960);
    EXPECT_EQ(r.position.x, 860);
    EXPECT_EQ(r.position.y, 7);
    EXPECT_EQ(r.point1.x, -10);
    EXPECT_EQ(r.point1.y, 5);
    EXPECT_EQ(r.point2.x, 3);

    const std::string out = StdoutOf([] { vrn::FreeformRect::FromEntry(Entry("WindRect", 0, 0, "1~q~3")); });
    EXPECT_EQ(out, "[ Failed to parse freeformRect position to float, defaulting to 0 ]\n");
}

TEST(PlacedObjects, BoxAndHandleReadFractionsWriteIntegers) {
    std::string out = StdoutOf([] {
        const vrn::GridSnapBox box = vrn::GridSnapBox::FromEntry(Entry("ZapCoil", 1, 2, "x~3"));
        EXPECT_EQ(box.size.x, 0);
        EXPECT_EQ(box.size.y, 3);
    });
    EXPECT_EQ(out, "[ Failed to parse GridSnapBoundingBox position to int, defaulting to 0 ]\n");

    const vrn::HandleObject vine = vrn::HandleObject::FromEntry(Entry("Vine", 1, 2, "2.5~-1.5~z"));
    EXPECT_EQ(vine.handle.x, 2.5f);
    EXPECT_EQ(vine.handle.y, -1.5f);
    EXPECT_EQ(vine.rest, "z");
    EXPECT_EQ(vrn::HandleObject::ToEntry(vine).data, "2~-1~z");

    vrn::GridSnapBox box = vrn::GridSnapBox::FromEntry(Entry("MudPit", 100, 5, "4.7~-2.5"));
    EXPECT_EQ(vrn::GridSnapBox::ToEntry(box).data, "4~-2");
    box.size = {40, 20};
    // A box mirrors across its whole width: 960 - 100 - 40 = 820. A handle mirrors only its
    // position, 960 - 100 = 860, and negates its handle x.
    box.Mirror(960);
    EXPECT_EQ(box.position.x, 820);
    EXPECT_EQ(box.size.x, 40);

    vrn::HandleObject handle = vrn::HandleObject::FromEntry(Entry("FlameJet", 100, 5, "10~3"));
    handle.Mirror(960);
    EXPECT_EQ(handle.position.x, 860);
    EXPECT_EQ(handle.handle.x, -10);
    EXPECT_EQ(handle.handle.y, 3);

    // Huge sizes are written clamped rather than through an undefined cast.
    box.size = {1e30f, -1e30f};
    EXPECT_EQ(vrn::GridSnapBox::ToEntry(box).data, "2147483647~-2147483648");
}

}  // namespace
