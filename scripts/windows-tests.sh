#!/usr/bin/env bash
# Cross-compiles the program (quorvel-checker.exe) and its tests for 64-bit Windows with mingw-w64
# and runs the tests under Wine, in a Wine prefix of its own that is removed afterwards. The Brotli
# decoder is built from Debian's brotli source package; the asset generator is built natively first.
# Exits with ctest's status.
#   scripts/windows-tests.sh [build-folder]        (default: build-windows-tests)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows-tests}

bash "$root/scripts/install-deps.sh" cmake ninja-build python3 g++-mingw-w64-x86-64-posix wine64 googletest \
  nlohmann-json3-dev g++ pkg-config libbrotli-dev libssl-dev dpkg-dev

# Debian's brotli source, unpacked once into a cache. The source entries mirror the binary ones.
brotli_cache=/var/cache/quorvel-checker/brotli-source
brotli_source=$(ls -d "$brotli_cache"/brotli-*/ 2>/dev/null | head -1 || true)
if [[ ! -f "$brotli_source/c/dec/decode.c" ]]; then
  sources=/etc/apt/sources.list.d/quorvel-checker-deb-src.sources
  if [[ ! -f "$sources" ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$sources"
    apt-get update -q
  fi
  mkdir -p "$brotli_cache"
  # A security update whose source the mirror lacks falls back to the release's own version.
  (cd "$brotli_cache" && { apt-get source -q brotli || apt-get source -q brotli/bookworm; })
  brotli_source=$(ls -d "$brotli_cache"/brotli-*/ | head -1)
fi

[[ -f "$root/ui/dist/index.html" ]] ||
  (cd "$root/ui" && { [[ -d node_modules ]] || npm ci --no-audit --no-fund; } && npm run build)

# The asset generator runs during the build, so it is built for this machine.
cmake -S "$root/cmake/build-tools" -B "$build/build-tools" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQC_WERROR=ON >/dev/null
cmake --build "$build/build-tools"

wine_bin=/usr/lib/wine
scratch=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  "$wine_bin/wineserver" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

export WINEPREFIX=$scratch/wine WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs, and no display: everything runs headless.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# One long-lived wine server: otherwise every test process pays for starting one.
mkdir -p "$WINEPREFIX"
"$wine_bin/wineserver" -p
"$wine_bin/wine64" wineboot --init >/dev/null 2>&1

python3 "$root/tests/windows/loopback_http.py" "$scratch/port" 2>"$scratch/server.log" &
server_pid=$!
for _ in $(seq 50); do [[ -s "$scratch/port" ]] && break; sleep 0.1; done
[[ -s "$scratch/port" ]] || { echo "loopback HTTP server did not start" >&2; exit 1; }
export QC_TEST_HTTP_BASE="http://127.0.0.1:$(cat "$scratch/port")"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" -DQC_PLATFORM=windows -DQC_WERROR=ON \
  -DQC_BROTLI_SOURCE_DIR="${brotli_source%/}" \
  -DQC_EMBED_ASSETS_TOOL="$build/build-tools/embed_assets/qc_embed_assets" >/dev/null
cmake --build "$build"
cd "$build"
ctest --output-on-failure --timeout 300 -j "$(nproc)"
