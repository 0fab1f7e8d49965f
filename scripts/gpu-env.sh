# Sourced by the scripts that run the engine or its tests without a GPU: lavapipe as the only
# Vulkan driver and a private runtime folder.
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
if [ -z "${ORV_RUNTIME_DIR_SET:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d -t orv-runtime-XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR ORV_RUNTIME_DIR_SET=1
fi
# Synchronization validation for every instance that enables the validation layer.
export VK_LAYER_ENABLES=VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT
