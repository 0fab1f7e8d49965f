#pragma once
#include <string>
#include <vector>

#include "apps/roomviewer/rwdata/RoomSettings.h"
#include "core/Vector2.h"

// The placed-object kinds whose data the tools understand. Each record reads from a settings
// entry, writes back to one and mirrors left to right for a room of a given width (in the units
// of the positions). Records do not check isKind when written or mirrored.

namespace vrn {

/// Kinds whose data holds three points as offsets from the position.
extern const std::vector<std::string> FreeformRectKinds;
/// Kinds whose data holds a box size.
extern const std::vector<std::string> GridSnapBoxKinds;
/// Kinds whose data holds one handle offset.
extern const std::vector<std::string> HandleKinds;

/// Whether `list` holds a string equal to `name` (case included).
bool IsKindInList(const std::vector<std::string>& list, const std::string& name);

/// A free-form rectangle: a position and three points given as offsets from it.
struct FreeformRect {
    bool isKind = false;    ///< the entry's name is in FreeformRectKinds
    std::string name;       ///< the kind name
    orv::Vector2 position;  ///< the entry's x and y
    orv::Vector2 point1;    ///< first point, offset from position
    orv::Vector2 point2;    ///< second point, offset from position
    orv::Vector2 point3;    ///< third point, offset from position
    std::string rest;       ///< the data text after the six numbers

    /// The record of an entry; only isKind is set when the entry is of another kind.
    static FreeformRect FromEntry(const SettingsEntry& entry);
    /// The entry of a record: data = the six coordinates joined by '~', then "~" + rest.
    static SettingsEntry ToEntry(const FreeformRect& record);
    /// Flips the record left to right in a room `width` wide; returns it.
    FreeformRect& Mirror(int width);
};

/// A grid-snapped box: a position and a size.
struct GridSnapBox {
    bool isKind = false;    ///< the entry's name is in GridSnapBoxKinds
    std::string name;       ///< the kind name
    orv::Vector2 position;  ///< the entry's x and y (the box's left edge)
    orv::Vector2 size;      ///< width and height of the box
    std::string rest;       ///< the data text after the two numbers

    /// The record of an entry; only isKind is set when the entry is of another kind.
    static GridSnapBox FromEntry(const SettingsEntry& entry);
    /// The entry of a record; the size is written as integers cut toward zero.
    static SettingsEntry ToEntry(const GridSnapBox& record);
    /// Flips the box left to right in a room `width` wide, keeping its size.
    void Mirror(int width);
};

/// An object with one handle: a position and the handle's offset from it.
struct HandleObject {
    bool isKind = false;    ///< the entry's name is in HandleKinds
    std::string name;       ///< the kind name
    orv::Vector2 position;  ///< the entry's x and y
    orv::Vector2 handle;    ///< the handle's offset from position
    std::string rest;       ///< the data text after the two numbers

    /// The record of an entry; only isKind is set when the entry is of another kind.
    static HandleObject FromEntry(const SettingsEntry& entry);
    /// The entry of a record; the handle is written as integers cut toward zero.
    static SettingsEntry ToEntry(const HandleObject& record);
    /// Flips the object left to right in a room `width` wide; returns it.
    HandleObject& Mirror(int width);
};

}  // namespace vrn
