#!/usr/bin/env bash
# Builds the program and opens its window. Without a display it runs the program on a virtual one
# instead, runs a check, saves the report and a screenshot under a temporary HOME, and says where.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/build.sh
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec build/quorvel-checker
fi
echo "No display here (neither DISPLAY nor WAYLAND_DISPLAY is set): showing the program on a virtual display,"
echo "with a temporary HOME, so your own Desktop stays untouched."
exec python3 tests/e2e/drive.py demo build/quorvel-checker
