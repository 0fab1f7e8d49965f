#include "gpu/memory/GlobalsBuffer.h"

#include "gpu/memory/MemoryAllocation.h"

namespace Graphics {

vk::Buffer globalsBuffer;

void CreateGlobalsBuffer() { CreateBuffer(sizeof(GlobalsBlock), &globalsBuffer, BufferType_UniformHost); }

void WriteGlobalsBuffer(const GlobalsBlock& block) {
    if (!globalsBuffer.IsNull()) BufferData(&globalsBuffer, 0, sizeof(block), &block);
}

void FreeGlobalsBuffer() {
    if (!globalsBuffer.IsNull()) FreeBuffer(&globalsBuffer);
    globalsBuffer = vk::Buffer();  // a fresh record, so the engine can start again in this process
}

}  // namespace Graphics
