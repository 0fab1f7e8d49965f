#pragma once
// The block registry: block id -> model type and name. Built once on the main thread before any
// chunk task starts, read without a lock from every thread afterwards.
//
//     dravmoor::BuildBlockTable();
//     const dravmoor::BlockInfo* stone = dravmoor::GetBlockInfo(1);
//     stone->IsSolid();  // true: the mesher culls faces toward it
#include <cstdint>
#include <string>
#include <vector>

namespace dravmoor {

/// Model types of a block.
enum BlockModel : uint8_t {
    BlockModel_None = 0,  ///< no geometry (air)
    BlockModel_Cube = 1,  ///< a unit cube; the only solid model
};

/// One registry entry.
struct BlockInfo {
    uint8_t model = BlockModel_None;  ///< BlockModel; other values have no geometry and are reported by the mesher
    uint16_t id = 0;                  ///< block id
    std::string name;                 ///< may be empty

    BlockInfo(uint16_t id, uint8_t model, std::string name) : model(model), id(id), name(std::move(name)) {}

    /// Whether a cube face toward this block is hidden: model == 1.
    bool IsSolid() const { return model == BlockModel_Cube; }
    /// The name, or "(id: <decimal id>)" when the name is empty.
    std::string GetDisplayName() const;
};

/// Appends the game's registered blocks ("air" 0, "stone" 1) to `list`, in that order.
void RegisterBlocks(std::vector<BlockInfo>& list);

/// Builds the table from RegisterBlocks. Main thread, before any chunk task starts.
void BuildBlockTable();
/// Builds the table from `registered`: largest id + 1 entries, ids without an entry hold the
/// filler {model 1, id 0, ""}, and of two entries with one id the first wins.
void BuildBlockTable(const std::vector<BlockInfo>& registered);

/// The entry of `id`. An id past the table logs "Requested block out of range! returning air
/// instead." and gives entry 0. Never null once the table is built. Any thread.
const BlockInfo* GetBlockInfo(uint16_t id);

/// Number of table entries (largest registered id + 1). Kept wider than an id so id 65535 fits.
uint32_t GetBlockTableSize();

/// How the mesher treats an id, one byte per possible id (65536 entries), derived from the
/// table by BuildBlockTable: lets the mesher classify a block with one load and no branch.
enum MeshClass : uint8_t {
    MeshClass_Empty = 0,         ///< no geometry, not solid (model 0)
    MeshClass_Cube = 1,          ///< solid cube
    MeshClass_OutOfRange = 2,    ///< past the table: air after the registry's error
    MeshClass_UnknownModel = 3,  ///< a model the mesher cannot draw: skipped with an error
};
const uint8_t* GetMeshClasses();

}  // namespace dravmoor
