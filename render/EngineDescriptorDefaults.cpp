#include "render/EngineDescriptorDefaults.h"

#include "gpu/memory/GpuMemory.h"
#include "render/Texture.h"

namespace orv {

DescriptorDefaults EngineDescriptorDefaults() {
    DescriptorDefaults defaults;
    // The zero buffer is a uniform buffer only: storage bindings stay unwritten.
    defaults.uniformBuffer = vk::zeroBuffer.Handle();
    defaults.uniformSize = vk::zeroBuffer.Size();
    Texture* white = Texture::defaultTexture.Get();
    if (white && white->view && white->sampler) {
        defaults.view = white->view;
        defaults.sampler = white->sampler;
    }
    return defaults;
}

}  // namespace orv
