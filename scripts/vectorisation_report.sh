#!/usr/bin/env bash
# Shows which loops of the row transfers the compiler vectorised, and for which instruction
# set: compiles src/platform/raster_ops.cpp with the Release build's own command plus GCC's
# vectorisation report. Needs a configured Release build folder (default build-release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > /dev/null
command=$(python3 - "$build/compile_commands.json" <<'PY'
import json, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].endswith("src/platform/raster_ops.cpp"):
        print(entry["directory"] + "\t" + entry["command"])
        break
PY
)
directory=${command%%$'\t'*}
compile=${command#*$'\t'}
# The object goes nowhere: only the report is wanted.
compile=$(sed -E 's/ -o [^ ]+/ -o \/dev\/null/' <<< "$compile")
cd "$directory"
eval "$compile -fopt-info-vec-optimized" 2>&1 | grep "raster_ops.cpp" | sed -E 's/^.*src\/platform\///' | sort -u
