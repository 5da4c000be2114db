#!/usr/bin/env bash
# Benchmarks, not tests: the host's start-up and memory against a bare WebKitGTK program, one whole
# check, and the download against curl. Loopback and a private Xvfb only; every loop is bounded.
# Usage: bash bench/run.sh [all|host|check|download|page]   RUNS=N repetitions (default 7)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
section=${1:-all}
runs=${RUNS:-7}
build=$root/build-bench
bin=$build/bench

case "$section" in all | host | check | download | page) ;; *)
  echo "usage: bash bench/run.sh [all|host|check|download|page]" >&2
  exit 2
  ;;
esac

# Tools of the bench itself, beyond what the build needs.
install_tools() {
  bash scripts/install-deps.sh
  bash scripts/install-deps.sh xvfb curl time
}

build_all() {
  (cd ui && { [[ -d node_modules && node_modules/.package-lock.json -nt package-lock.json ]] ||
    npm ci --no-audit --no-fund; } && npm run build) >"$tmp/page-build.log" 2>&1 ||
    { cat "$tmp/page-build.log"; exit 1; }
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQC_WERROR=ON -DQC_BUILD_BENCH=ON \
    -DQC_BUILD_TESTS=OFF >"$tmp/configure.log" ||
    { cat "$tmp/configure.log"; exit 1; }
  cmake --build "$build" >"$tmp/build.log" || { cat "$tmp/build.log"; exit 1; }
}

machine() {
  echo "machine: nproc=$(nproc) load=$(cut -d' ' -f1-3 /proc/loadavg) $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
}

# Median of the numbers on standard input.
median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
    else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The value of key=value fields in the lines of a file.
field() { grep -o "$1=[^ ]*" "$2" | cut -d= -f2; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# Idle processes beside the check, as a desktop with a browser open has: what the check costs must not
# grow with them.
idle_pids=()
start_idle_processes() {
  for _ in $(seq "$1"); do
    sleep 3600 &
    idle_pids+=($!)
  done
  # Until each has become a sleep: 2000 starts still under way would weigh on the check.
  local pid
  for pid in "${idle_pids[@]}"; do
    for _ in $(seq 100); do
      [[ $(cat "/proc/$pid/comm" 2>/dev/null) == sleep ]] && break
      sleep 0.05
    done
  done
}
stop_idle_processes() {
  ((${#idle_pids[@]})) || return 0
  kill "${idle_pids[@]}" 2>/dev/null || true
  wait "${idle_pids[@]}" 2>/dev/null || true
  idle_pids=()
}

tmp=$(mktemp -d /tmp/qc-bench.XXXXXX)
xvfb_pid=""
server_pid=""
cleanup() {
  stop_idle_processes
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# -noreset: a desktop's display server does not restart when its last client leaves; Xvfb would,
# and every new connection (the check's screen step has one of its own) would wait about 140 ms.
start_xvfb() {
  Xvfb -displayfd 5 -noreset -screen 0 1280x800x24 -nolisten tcp 5>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [[ -s "$tmp/display" ]] && break
    sleep 0.05
  done
  [[ -s "$tmp/display" ]] || { echo "Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$tmp/display")"
  # A home of its own, kept across the runs: WebKit's caches are warm after the first start.
  export XDG_DATA_HOME=$tmp/home/data XDG_CACHE_HOME=$tmp/home/cache XDG_CONFIG_HOME=$tmp/home/config
}

host_bench() {
  echo "== host: process start to first frame, PSS of the process tree 2 s later (median of $runs)"
  machine
  local bare=("$bin/qc_bench_bare_webkit" "$root/ui/dist") real=("$build/quorvel-checker")
  # One start each to warm WebKit's caches; not counted.
  "$bin/qc_bench_first_frame" -- "${bare[@]}" >/dev/null 2>&1 || true
  "$bin/qc_bench_first_frame" -- "${real[@]}" >/dev/null 2>&1 || true
  : >"$tmp/bare.txt"
  : >"$tmp/real.txt"
  for i in $(seq "$runs"); do
    # Alternating order, so a change of load hits both alike.
    if ((i % 2)); then order=(bare real); else order=(real bare); fi
    for which in "${order[@]}"; do
      if [[ $which == bare ]]; then
        "$bin/qc_bench_first_frame" -- "${bare[@]}" 2>>"$tmp/host.err" >>"$tmp/bare.txt"
      else
        "$bin/qc_bench_first_frame" -- "${real[@]}" 2>>"$tmp/host.err" >>"$tmp/real.txt"
      fi
    done
  done
  printf '%-22s %10s %10s %10s %10s %10s %10s %10s\n' program first_ms mapped_ms pss_mib rss_mib ui_mib web_mib net_mib
  for which in bare real; do
    local f=$tmp/$which.txt
    printf '%-22s %10s %10s %10s %10s %10s %10s %10s\n' "$which" \
      "$(field first_frame_ms "$f" | median)" "$(field mapped_ms "$f" | median)" \
      "$(field pss_kib "$f" | awk '{ print $1 / 1024 }' | median)" \
      "$(field rss_kib "$f" | awk '{ print $1 / 1024 }' | median)" \
      "$(field procs "$f" | awk -F, '{ split($1, p, ":"); print p[2] / 1024 }' | median)" \
      "$(field procs "$f" | tr , '\n' | grep '^WebKitWebProces' | cut -d: -f2 | awk '{ print $1 / 1024 }' | median)" \
      "$(field procs "$f" | tr , '\n' | grep '^WebKitNetworkPr' | cut -d: -f2 | awk '{ print $1 / 1024 }' | median)"
  done
  echo "real/bare: first frame $(ratio "$(field first_frame_ms "$tmp/real.txt" | median)" \
    "$(field first_frame_ms "$tmp/bare.txt" | median)"), PSS $(ratio "$(field pss_kib "$tmp/real.txt" | median)" \
    "$(field pss_kib "$tmp/bare.txt" | median)")   (goal: at most 1.10 on both)"
  echo "first frames, bare: $(field first_frame_ms "$tmp/bare.txt" | sort -n | xargs)"
  echo "first frames, real: $(field first_frame_ms "$tmp/real.txt" | sort -n | xargs)"
  machine
}

# One table of whole checks in one process, with the machine as it is at the time.
check_table() {
  local count=$1 label=$2
  echo "-- $label: $(ls -d /proc/[0-9]* | wc -l) processes on the machine"
  "$bin/qc_bench_check" "$count" >"$tmp/check.txt"
  tail -n +2 "$tmp/check.txt" >"$tmp/check-warm.txt"
  printf '%-10s %10s %12s %10s %10s\n' run total_ms children_ms children own_ms
  printf '%-10s %10s %12s %10s %10s\n' first "$(field total_ms "$tmp/check.txt" | head -n1)" \
    "$(field children_ms "$tmp/check.txt" | head -n1)" "$(field children "$tmp/check.txt" | head -n1)" \
    "$(field own_ms "$tmp/check.txt" | head -n1)"
  printf '%-10s %10s %12s %10s %10s\n' median "$(field total_ms "$tmp/check-warm.txt" | median)" \
    "$(field children_ms "$tmp/check-warm.txt" | median)" "$(field children "$tmp/check-warm.txt" | median)" \
    "$(field own_ms "$tmp/check-warm.txt" | median)"
}

check_bench() {
  local count=$((runs * 3))
  echo "== check: get_system_info, no scripts, exam browser found by the fake probe (median of $count in one process)"
  machine
  check_table "$count" "as the machine is"
  start_idle_processes 2000
  check_table "$count" "2000 idle processes beside"
  stop_idle_processes
  echo "own_ms = total beyond the child processes   (goal: under 20 ms)"
  machine
}

download_bench() {
  echo "== download: download_file against curl -o, loopback sendfile server (median of $runs)"
  machine
  mkdir -p "$tmp/files" "$tmp/out"
  head -c $((20 * 1024 * 1024)) /dev/urandom >"$tmp/files/file-20mb.bin"
  head -c $((200 * 1024 * 1024)) /dev/urandom >"$tmp/files/file-200mb.bin"
  "$bin/qc_bench_file_server" "$tmp/files" "$tmp/port" $((runs * 6 + 4)) &
  server_pid=$!
  for _ in $(seq 100); do [[ -s "$tmp/port" ]] && break; sleep 0.05; done
  local port
  port=$(cat "$tmp/port")
  printf '%-8s %12s %12s %8s %14s %14s\n' size ours_mib_s curl_mib_s ratio ours_hwm_mib curl_hwm_mib
  for size in 20mb 200mb; do
    local url="http://127.0.0.1:$port/file-$size.bin"
    : >"$tmp/ours-$size.txt"
    : >"$tmp/curl-$size.txt"
    for _ in $(seq "$runs"); do
      TMPDIR=$tmp/out "$bin/qc_bench_download" "$url" >>"$tmp/ours-$size.txt"
      rm -f "$tmp/out/file-$size.bin"
      /usr/bin/time -f 'curl_hwm_kib=%M' -o "$tmp/curl-time.txt" \
        curl -s -o "$tmp/out/curl.bin" -w 'seconds=%{time_total} bytes=%{size_download}' "$url" >>"$tmp/curl-$size.txt"
      echo " $(cat "$tmp/curl-time.txt")" >>"$tmp/curl-$size.txt"
      rm -f "$tmp/out/curl.bin"
    done
    local ours curl
    ours=$(field mib_per_s "$tmp/ours-$size.txt" | median)
    curl=$(awk '{ split($1, s, "="); split($2, b, "="); printf "%.1f\n", b[2] / 1048576 / s[2] }' "$tmp/curl-$size.txt" | median)
    printf '%-8s %12s %12s %8s %14s %14s\n' "$size" "$ours" "$curl" "$(ratio "$ours" "$curl")" \
      "$(field vm_hwm_kib "$tmp/ours-$size.txt" | awk '{ printf "%.1f\n", $1 / 1024 }' | median)" \
      "$(field curl_hwm_kib "$tmp/curl-$size.txt" | awk '{ printf "%.1f\n", $1 / 1024 }' | median)"
  done
  echo "goal: ratio at least 0.95; ours_hwm_mib (VmHWM of the bench process) the same for both sizes"
  rm -rf "$tmp/files" "$tmp/out"
  machine
}

install_tools
build_all
case "$section" in
  host) start_xvfb && host_bench ;;
  check) start_xvfb && check_bench ;;
  download) download_bench ;;
  page) node bench/page/run.mjs ;;
  all)
    start_xvfb
    host_bench
    check_bench
    download_bench
    ;;
esac
