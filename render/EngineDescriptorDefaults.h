#pragma once
// What a new pipeline's shared descriptor sets show before their owners bind anything.
#include "gpu/Pipeline.h"

namespace orv {

/// The engine's zero buffer for uniform bindings and the default white texture for samplers;
/// null handles for whichever does not exist (yet), which leaves those bindings unwritten.
/// Installed as Pipeline::descriptorDefaults at start-up.
DescriptorDefaults EngineDescriptorDefaults();

}  // namespace orv
