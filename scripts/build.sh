#!/usr/bin/env bash
# Builds the page and the program into build/ (QC_WERROR=ON makes warnings errors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

(cd ui && { [[ -d node_modules && node_modules/.package-lock.json -nt package-lock.json ]] || npm ci --no-audit --no-fund; } && npm run build)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQC_WERROR="${QC_WERROR:-OFF}"
cmake --build build
