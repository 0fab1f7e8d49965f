#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks, fuzzing and ./run.sh need.
# Idempotent: only missing packages are installed. Works as root or through sudo.
# Packages are installed without their recommends, so every package whose headers, libraries
# or programs we use is named here, even when another package merely recommends it;
# scripts/check-deps.sh proves that after each test build. --list prints the names and exits.
set -euo pipefail

packages=(
  # toolchain
  build-essential g++ clang cmake ninja-build pkg-config libclang-rt-14-dev
  # engine dependencies
  libglfw3-dev libvulkan-dev libfreetype-dev zlib1g-dev libglm-dev libdeflate-dev
  libspirv-cross-c-shared-dev spirv-cross glslang-tools spirv-tools fonts-dejavu-core
  # X11 and XRandR headers: glfw3native.h includes them for the native X11 handles, and
  # libglfw3-dev only recommends them
  libx11-dev libxrandr-dev
  # software Vulkan, validation and a display for tests
  mesa-vulkan-drivers vulkan-validationlayers xvfb xauth xdotool zenity
  # tests and benchmarks, and the peers benchmarks and tests compare against
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libspng-dev libstb-dev libeigen3-dev
  libnanoflann-dev libbullet-dev libzip-dev
  # assimp: the FBX reader's reference in tests and its peer in the benchmark; assimp-utils'
  # `assimp export` made the committed FBX fixtures from OBJ models
  libassimp-dev assimp-utils
  # meshoptimizer: the welding tests' oracle and the weld benchmark's peer; the engine never links it
  libmeshoptimizer-dev
  # JSON reader for the reflection tests (spirv-cross --reflect output)
  nlohmann-json3-dev
)

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Wait for another apt run (a second checkout installing at the same time) instead of failing.
apt_opts=(-o DPkg::Lock::Timeout=600)
"${sudo_cmd[@]}" apt-get "${apt_opts[@]}" update -qq
"${sudo_cmd[@]}" apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends "${missing[@]}"
