#!/bin/bash
# Measures the figures of bench/README.md for a source tree (this checkout
# by default): the fire step against the serial-chain floor and one whole
# frame (Google Benchmark), 100,000 headless frames and a start-up
# (hyperfine), the desktop window's CPU time over ten seconds under Xvfb
# (/usr/bin/time), and the screen's hash, which must never change.
# Usage: scripts/bench.sh [SOURCE_TREE]
# The tree is built as SOURCE_TREE/build-bench, a Release build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$(cd "${1:-$root}" && pwd)
"$root/scripts/install-deps.sh" build "$root/bench/packages.txt"
build=$tree/build-bench
cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j 2 --target bbsad bbsad_bench >&2
cmake --build "$build" -j 2 --target bbsad_bare_window >&2 2> /dev/null || true
cmake --build "$build" -j 2 --target bbsad_terminal_bench >&2 2> /dev/null || true
bbsad=$build/platform/app/bbsad
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== $tree ($(git -C "$tree" rev-parse --short HEAD 2>/dev/null || echo 'not a git tree'))"
lscpu | grep 'Model name'
echo
echo "== Per-frame work (Google Benchmark, median of 10 runs, CPU time)"
"$build/bench/bbsad_bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/bench.json" --benchmark_out_format=json > /dev/null
python3 - "$work/bench.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}
floor = median["serial_chain_floor"]["cpu_time"]
for name, run in median.items():
    us = run["cpu_time"] / 1000
    label = f' [{run["label"]}]' if run.get("label") else ""
    print(f"{name + label:45s} {us:8.2f} us  {run['cpu_time'] / floor:5.2f} x floor")
PY
if [ -x "$build/bench/bbsad_terminal_bench" ]; then
  echo
  echo "== Terminal kinds, frames 301 to 900 (Google Benchmark, median of 5 runs, processor time)"
  "$build/bench/bbsad_terminal_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/terminal.json" \
    --benchmark_out_format=json > /dev/null
  python3 - "$work/terminal.json" <<'PY'
import json, sys
kinds = ["ansi", "256", "truecolor", "sixel"]
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("aggregate_name") != "median":
        continue
    if run["run_name"].startswith("encode_kind/"):
        kind, columns, lines = (part.split(":")[1] for part in run["run_name"].split("/")[1:4])
        print(f"{kinds[int(kind)]:9s} {columns:>3s}x{lines:2s} {run['bytes_per_frame']:8.0f} bytes/frame"
              f"  encode {run['encode_us']:7.1f} us  fire step + encode {run['frame_us']:7.1f} us"
              f"  {run['sessions_at_60fps']:5.0f} sessions/core at 60 fps")
    else:
        print(f"{run['run_name']:22s} {run['cpu_time']:7.0f} us  {run['bytes']:6.0f} bytes")
PY
fi
echo
echo "== Headless: 100,000 frames to a raw file"
hyperfine -N --warmup 1 --runs 5 "$bbsad --headless --frames 100000 --raw $work/frame.raw" \
  | grep -E 'Time|Range'
echo
echo "== Start-up: no frames"
hyperfine -N --warmup 20 --runs 300 "$bbsad --headless --frames 0" | grep -E 'Time|Range'
echo
echo "== Desktop: CPU time of a 10-second window under Xvfb (600 frames), three runs"
# Each program three times, taking turns; the bare window, where the tree
# has it, is the floor that any 60 Hz SDL window costs here.
programs=("$bbsad")
[ -x "$build/bench/bbsad_bare_window" ] && programs+=("$build/bench/bbsad_bare_window")
for run in 1 2 3; do
  for program in "${programs[@]}"; do
    xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" \
      /usr/bin/time -f '%U %S %e' -o "$work/time" timeout -s TERM 10 "$program" || true
    echo "$(basename "$program") $(tail -1 "$work/time")" >> "$work/times"
  done
done
python3 - "$work/times" <<'PY'
import sys
runs = {}
for line in open(sys.argv[1]):
    name, user, system, wall = line.split()
    runs.setdefault(name, []).append((float(user), float(system), float(wall)))
for name, times in runs.items():
    per_frame = sorted((u + s) / (w * 60) * 1000 for u, s, w in times)
    each = ", ".join(f"{u:.2f}+{s:.2f} s" for u, s, w in times)
    print(f"{name:18s} user+system {each}: median {per_frame[1]:.3f} ms of CPU per frame")
PY
echo
echo "== The screen after 600 frames (the same on every tree)"
"$bbsad" --headless --frames 600
