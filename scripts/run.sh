#!/usr/bin/env bash
# Builds the program and opens its window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/build.sh
exec build/quorvel-checker
