/*
 * Turns settings entries of known placed-object kinds into typed records and back, and flips the
 * records left to right. FromEntry checks the entry name against its kind list, copies name and
 * position, reads the leading '~'-separated numbers of the data and keeps the remainder in rest.
 * ToEntry writes the numbers, then rest, so data after the numbers survives a round trip.
 * Free-form rectangles write six floats; boxes and handle objects write two integers.
 */
#include "apps/roomviewer/rwdata/PlacedObjects.h"

#include <algorithm>

#include "apps/roomviewer/rwdata/Text.h"
#include "core/Split.h"

namespace vrn {

// Kind names match only exactly, case included, since IsKindInList compares with ==.
const std::vector<std::string> FreeformRectKinds = {"CustomDecal", "LightBeam",  "SpotLight",
                                                    "WindRect",    "ARKillRect", "DeepProcessing"};
const std::vector<std::string> GridSnapBoxKinds = {"SuperStructureFuses", "ZapCoil", "MudPit"};
const std::vector<std::string> HandleKinds = {"CoralNeuron",
                                              "LanternOnStick",
                                              "Rainbow",
                                              "RainbowNoFade",
                                              "PlateTree",
                                              "RotPlateTree",
                                              "CoralStem",
                                              "CoralStemWithNeurons",
                                              "Vine",
                                              "SkyWhalePathfindingNode",
                                              "CorruptionTube",
                                              "FlameJet",
                                              "WindDirection"};

bool IsKindInList(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

namespace {

constexpr const char* kFreeformNotice = "Failed to parse freeformRect position to float, defaulting to 0";
constexpr const char* kTwoNumberNotice = "Failed to parse GridSnapBoundingBox position to int, defaulting to 0";

// Reads the first `count` '~'-separated numbers of `data` into `out` (missing ones stay) and
// returns the text after the count-th '~', or "" when there is none.
std::string ReadNumbers(const std::string& data, size_t count, float* out, const char* notice) {
    orv::SplitCursor cursor(data, '~');
    std::string_view piece;
    // A piece that does not parse becomes 0 with a notice; missing pieces leave out untouched, so
    // callers zero the array first. With count 6, "1~2~3~4~5~6~7~x" fills 1 to 6 and returns
    // "7~x".
    for (size_t i = 0; i < count && cursor.Next(piece); ++i) {
        if (!ReadFloat(piece, out[i])) {
            Notice(notice);
            out[i] = 0;
        }
    }
    return std::string(cursor.Rest());
}

std::string JoinData(std::string numbers, const std::string& rest) {
    // With no rest, no trailing '~' is added, so "3~4" stays "3~4".
    return rest.empty() ? numbers : numbers + "~" + rest;
}

// The fields the three records share, read from an entry of a kind in `kinds`. `numbers` gets
// the leading numbers of the data; false (record untouched) for an entry of another kind.
template <typename Record>
bool ReadCommon(Record& record, const SettingsEntry& entry, const std::vector<std::string>& kinds, size_t count,
                float* numbers, const char* notice) {
    // isKind is set before the early return, so a record of another kind still reports false while
    // everything else keeps its defaults.
    record.isKind = IsKindInList(kinds, entry.name);
    if (!record.isKind) return false;
    record.name = entry.name;
    record.position = orv::Vector2{entry.x, entry.y};
    record.rest = ReadNumbers(entry.data, count, numbers, notice);
    return true;
}

// Box and handle objects write their two numbers as integers.
SettingsEntry TwoIntegerEntry(const std::string& name, orv::Vector2 position, orv::Vector2 pair, const std::string& rest) {
    SettingsEntry entry;
    entry.name = name;
    entry.x = position.x;
    entry.y = position.y;
    // A pair (12.7, -3.9) with rest "a" gives "12~-3~a"; the fractions are lost on every write.
    entry.data = JoinData(std::to_string(TruncateToInt(pair.x)) + "~" + std::to_string(TruncateToInt(pair.y)), rest);
    return entry;
}

}  // namespace

FreeformRect FreeformRect::FromEntry(const SettingsEntry& entry) {
    FreeformRect record;
    float n[6] = {};
    if (ReadCommon(record, entry, FreeformRectKinds, 6, n, kFreeformNotice)) {
        record.point1 = orv::Vector2{n[0], n[1]};
        record.point2 = orv::Vector2{n[2], n[3]};
        record.point3 = orv::Vector2{n[4], n[5]};
    }
    return record;
}

SettingsEntry FreeformRect::ToEntry(const FreeformRect& record) {
    SettingsEntry entry;
    entry.name = record.name;
    entry.x = record.position.x;
    entry.y = record.position.y;
    std::string numbers;
    for (const orv::Vector2* point : {&record.point1, &record.point2, &record.point3}) {
        // The separator goes between points, not before the first, giving six numbers joined by
        // '~'.
        if (!numbers.empty()) numbers += "~";
        numbers += FormatFloat(point->x) + "~" + FormatFloat(point->y);
    }
    entry.data = JoinData(numbers, record.rest);
    return entry;
}

FreeformRect& FreeformRect::Mirror(int width) {
    // Points are offsets, so they only change sign: width 1000, position.x 300 and point1.x 40
    // give 700 and -40, moving the absolute point from 340 to 660.
    position.x = static_cast<float>(width) - position.x;
    point1.x = -point1.x;
    point2.x = -point2.x;
    point3.x = -point3.x;
    return *this;
}

GridSnapBox GridSnapBox::FromEntry(const SettingsEntry& entry) {
    GridSnapBox record;
    float n[2] = {};
    if (ReadCommon(record, entry, GridSnapBoxKinds, 2, n, kTwoNumberNotice)) record.size = orv::Vector2{n[0], n[1]};
    return record;
}

SettingsEntry GridSnapBox::ToEntry(const GridSnapBox& record) {
    return TwoIntegerEntry(record.name, record.position, record.size, record.rest);
}

// The position is the left edge, so the size is subtracted: width 1000, x 300 and size 50 move the
// span 300..350 to 650..700.
void GridSnapBox::Mirror(int width) { position.x = static_cast<float>(width) - position.x - size.x; }

HandleObject HandleObject::FromEntry(const SettingsEntry& entry) {
    HandleObject record;
    float n[2] = {};
    if (ReadCommon(record, entry, HandleKinds, 2, n, kTwoNumberNotice)) record.handle = orv::Vector2{n[0], n[1]};
    return record;
}

SettingsEntry HandleObject::ToEntry(const HandleObject& record) {
    return TwoIntegerEntry(record.name, record.position, record.handle, record.rest);
}

HandleObject& HandleObject::Mirror(int width) {
    // As in FreeformRect::Mirror, the position is reflected and the handle offset only changes
    // sign.
    position.x = static_cast<float>(width) - position.x;
    handle.x = -handle.x;
    return *this;
}

}  // namespace vrn
