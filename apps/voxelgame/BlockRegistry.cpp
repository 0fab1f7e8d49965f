/*
 * Keeps the block id table and a 65536-byte table of mesh classes derived from it. BuildBlockTable
 * lays the registered entries out by id and then rewrites every mesh class, so both tables change
 * together. GetBlockInfo falls back to air for ids past the table.
 */
#include "apps/voxelgame/BlockRegistry.h"

#include <array>

#include "core/Log.h"

namespace dravmoor {

namespace {

std::vector<BlockInfo> blockTable;
// Until a table is built every id is past it; lookups then answer with this air entry.
const BlockInfo kAirBeforeTable(0, BlockModel_None, "air");
// Before any build every id reads as out of range, matching GetBlockInfo's fallback to
// kAirBeforeTable.
std::array<uint8_t, 65536> meshClasses = [] {
    std::array<uint8_t, 65536> classes{};
    classes.fill(MeshClass_OutOfRange);
    return classes;
}();

uint8_t ClassOf(const BlockInfo& info) {
    if (info.model == BlockModel_None) return MeshClass_Empty;
    if (info.model == BlockModel_Cube) return MeshClass_Cube;
    return MeshClass_UnknownModel;
}

}  // namespace

std::string BlockInfo::GetDisplayName() const {
    return name.empty() ? "(id: " + std::to_string(id) + ")" : name;
}

void RegisterBlocks(std::vector<BlockInfo>& list) {
    list.emplace_back(0, BlockModel_None, "air");
    list.emplace_back(1, BlockModel_Cube, "stone");
}

void BuildBlockTable() {
    std::vector<BlockInfo> registered;
    RegisterBlocks(registered);
    BuildBlockTable(registered);
}

void BuildBlockTable(const std::vector<BlockInfo>& registered) {
    // The size is the largest id + 1, kept in uint32 so id 65535 gives 65536. Ids {0, 5} give 6
    // entries, with 1 to 4 holding the filler; an empty list gives an empty table.
    uint32_t size = 0;
    for (const BlockInfo& info : registered)
        if (info.id >= size) size = info.id + 1u;

    std::vector<BlockInfo> table(size, BlockInfo(0, BlockModel_Cube, ""));
    std::vector<bool> taken(size, false);
    for (const BlockInfo& info : registered) {
        if (taken[info.id]) continue;  // the first entry of an id wins
        table[info.id] = info;
        taken[info.id] = true;
    }
    blockTable = std::move(table);

    // Refilled first so that ids past a table smaller than the previous one go back to out of
    // range.
    meshClasses.fill(MeshClass_OutOfRange);
    for (uint32_t id = 0; id < size; ++id) meshClasses[id] = ClassOf(blockTable[id]);
}

const BlockInfo* GetBlockInfo(uint16_t id) {
    if (id < blockTable.size()) return &blockTable[id];
    LogError("Requested block out of range! returning air instead.");
    return blockTable.empty() ? &kAirBeforeTable : &blockTable[0];
}

uint32_t GetBlockTableSize() { return static_cast<uint32_t>(blockTable.size()); }

const uint8_t* GetMeshClasses() { return meshClasses.data(); }

}  // namespace dravmoor
