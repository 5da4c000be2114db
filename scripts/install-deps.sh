#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (or those named as arguments); does
# nothing when all are present.
set -euo pipefail

default_packages=(
  build-essential cmake ninja-build pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libcurl4-openssl-dev libbrotli-dev nlohmann-json3-dev libssl-dev libblkid-dev libwayland-dev libwayland-bin wayland-protocols
  musl-tools
  libgtest-dev libgmock-dev googletest
  xvfb xauth xdotool xclip x11-utils imagemagick librsvg2-bin icnsutils weston sway e2fsprogs openssl
  fonttools eot-utils fontforge woff2
  chromium python3 curl ca-certificates
  g++-mingw-w64-x86-64-posix wine64 g++-aarch64-linux-gnu qemu-user
)
if (($#)); then packages=("$@"); else packages=("${default_packages[@]}"); fi

# A name without ":arch" means the build machine's own architecture (or "all"): with a foreign
# architecture's twin installed (the arm64 tests), dpkg-query lists one line per architecture.
native=$(dpkg --print-architecture)
missing=()
for package in "${packages[@]}"; do
  arch=$native
  [[ "$package" == *:* ]] && arch=${package#*:}
  lines=$(dpkg-query -W -f='${Status} ${Architecture}\n' "${package%%:*}" 2>/dev/null || true)
  grep -qE "^install ok installed ($arch|all)\$" <<<"$lines" || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q nodejs npm
fi
