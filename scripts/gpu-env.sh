# Sourced by the scripts that run the engine or its tests without a GPU: lavapipe as the only
# Vulkan driver, so pictures and figures are the same on every machine, and a private runtime
# folder. The folder is made once per shell (a nested script reuses its parent's) and removed
# when the shell that made it exits, also after a failure. That is an EXIT trap of the sourcing
# script: a script that sources this file sets no EXIT trap of its own.
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
if [ -z "${ORV_RUNTIME_DIR_SET:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d -t orv-runtime-XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR ORV_RUNTIME_DIR_SET=1
  # shellcheck disable=SC2064  # the folder's name is fixed now
  trap "rm -rf '$XDG_RUNTIME_DIR'" EXIT
fi
# Synchronization validation for every instance that enables the validation layer.
export VK_LAYER_ENABLES=VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT
