#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CPU time (user + system) of kestrune --list and tamblor --check on a
# finished set-up with COUNT configurations, beside a bare QCoreApplication
# (bench/reference_command.cpp), each the mean of RUNS runs; and the shared
# libraries each loads.
#
# Usage: bench/command_cpu.sh [RUNS] [BUILD_DIR] [COUNT]   (default 50 runs, build-bench, 1)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-50}
build=${2:-build-bench}
count=${3:-1}

source bench/common.sh
bench_build "$build" kestrune tamblor reference_command bench_settings
bench_home
unset DISPLAY WAYLAND_DISPLAY
mapfile -t names < <(seq -f "Configuration %05g" "$count")
"$build/bench/bench_settings" "$work/game" "${names[@]}"

python3 - "$runs" "$build" "$count" <<'PY'
import os, resource, subprocess, sys
runs, build = int(sys.argv[1]), sys.argv[2]
def cpu_ms(args):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    for _ in range(runs):
        subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return 1000 * ((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)) / runs
def libraries(args):
    env = dict(os.environ, LD_DEBUG="files")
    err = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env).stderr.decode()
    return len({line.split("file=")[1].split()[0] for line in err.splitlines() if "file=" in line and "[0];  needed by" in line})
floor = cpu_ms([f"{build}/bench/reference_command"])
configurations = sys.argv[3] + (" configuration" if sys.argv[3] == "1" else " configurations")
print(f"{'what (' + configurations + ')':32} {'CPU ms':>8} {'ratio':>6} {'libraries':>9}")
print(f"{'bare QCoreApplication':32} {floor:8.1f} {1:6.2f} {libraries([f'{build}/bench/reference_command']):9}")
for name, args in (("kestrune --list", [f"{build}/bin/kestrune", "--list"]),
                   ("tamblor --check", [f"{build}/bin/tamblor", "--check"])):
    ms = cpu_ms(args)
    print(f"{name:32} {ms:8.1f} {ms / floor:6.2f} {libraries(args):9}")
PY
