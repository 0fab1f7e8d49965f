// Fuzzes the room settings reader and writer on arbitrary file text. Templates are looked up in
// a folder that does not exist, so the input cannot reach other files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "apps/roomviewer/rwdata/PlacedObjects.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "core/EngineState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Engine log lines (a found template) print at once on the main thread instead of queuing.
    static const bool registered = (Orv::RegisterMainThread(), true);
    (void)registered;
    vrn::Room room;
    room.regionFolder = "/nonexistent-orv-fuzz/";
    room.settings.ApplyText(std::string_view(reinterpret_cast<const char*>(data), size), false);
    for (const vrn::SettingsEntry& entry : room.settings.placedObjects) {
        vrn::FreeformRect::ToEntry(vrn::FreeformRect::FromEntry(entry).Mirror(960));
        vrn::GridSnapBox box = vrn::GridSnapBox::FromEntry(entry);
        box.Mirror(960);
        vrn::GridSnapBox::ToEntry(box);
        vrn::HandleObject::ToEntry(vrn::HandleObject::FromEntry(entry).Mirror(960));
    }
    room.settings.ToText();
    return 0;
}
