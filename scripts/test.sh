#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test suite; exits non-zero if any fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

QC_WERROR=ON bash scripts/build.sh || { echo "build failed"; exit 1; }

failed=0
run_suite() {
  local name=$1; shift
  local log
  log=$(mktemp)
  echo "== $name"
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  ((status == 0)) || failed=1
  summaries+=("$name: $(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '[0-9]+% tests passed|Tests +[0-9]+ (passed|failed)|^([a-z]+: )?[0-9]+ passed, [0-9]+ failed' | tail -1) (exit $status)")
  rm -f "$log"
}
summaries=()

run_suite "native (ctest)" ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"
run_suite "windows (ctest under wine)" bash scripts/windows-tests.sh
run_suite "aarch64 (ctest under qemu)" bash scripts/aarch64-tests.sh
run_suite "page (vitest)" bash -c 'cd ui && npx vitest run'
run_suite "page in Chromium" bash -c 'cd ui && npm run test:browser'

echo
printf '%s\n' "${summaries[@]}"
exit $failed
