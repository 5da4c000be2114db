#!/usr/bin/env bash
# Cross-compiles the libraries below the window (core, model, assets, platform, check) and their unit
# tests for 64-bit ARM Linux with Debian's cross compiler and runs the tests under qemu-user. The
# window, the program and the end-to-end tests are left out (QC_BUILD_SCOPE=libraries); the asset
# generator is built natively first. Exits with ctest's status.
#   scripts/aarch64-tests.sh [build-folder]        (default: build-aarch64-tests)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-aarch64-tests}

# What the platform library links, and the test framework, come as Debian's arm64 packages, installed
# beside the build machine's own (multiarch). The architecture is added once; install-deps.sh then
# fetches the package lists with it, as it does whenever something is missing.
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  dpkg --add-architecture arm64
fi
bash "$root/scripts/install-deps.sh" cmake ninja-build g++ pkg-config libbrotli-dev libssl-dev nlohmann-json3-dev musl-tools \
  g++-aarch64-linux-gnu qemu-user \
  libcurl4-openssl-dev:arm64 libssl-dev:arm64 libx11-dev:arm64 libxrandr-dev:arm64 libblkid-dev:arm64 \
  libgtk-3-dev:arm64 libwayland-dev:arm64 libbrotli-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64

# The asset generator runs during the build, so it is built for this machine; so is the script holder
# that the emulated tests start.
cmake -S "$root/cmake/build-tools" -B "$build/build-tools" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQC_WERROR=ON >/dev/null
cmake --build "$build/build-tools"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-aarch64.cmake" -DQC_BUILD_SCOPE=libraries -DQC_WERROR=ON \
  -DQC_EMBED_ASSETS_TOOL="$build/build-tools/embed_assets/qc_embed_assets" \
  -DQC_SCRIPT_HOLDER_TOOL="$build/build-tools/qc-script-holder" >/dev/null
cmake --build "$build"
cd "$build"
# Left out, as qemu-user cannot show them: it runs glibc's vfork-style clone as a fork, so posix_spawn
# cannot report a failed exec (the child exits 127 instead), and without binfmt an emulated process
# cannot start another arm64 program (the screen probe). The native suite runs them.
qemu_limits='^(LinuxProcessRunner\.ErrorTexts|InstallSeb\.SetupProgramThatCannotStart|(WaylandScreen|X11Screen)\..*)$'
ctest --output-on-failure --timeout 300 -j "$(nproc)" -E "$qemu_limits"
