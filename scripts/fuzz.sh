#!/usr/bin/env bash
# Runs one libFuzzer target from a copy of its committed seeds, as CI does:
#   scripts/fuzz.sh NAME [SECONDS] [SEED]
# NAME is a folder of fuzz/corpus/ and the target fuzz_NAME of the fuzz build (build-fuzz).
# With the same SEED (CI uses 1) the mutations are the same, so a longer run here goes on along
# the path CI walks; another seed explores elsewhere. The reproducer of a crash, a sanitizer
# report, a leak or a hang is left in out/fuzz/NAME/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=$1
seconds=${2:-60}
seed=${3:-1}
work="out/fuzz/$corpus"
rm -rf "$work" && mkdir -p "$work/corpus"
cp -R "fuzz/corpus/$corpus/." "$work/corpus/"
options=()
if [ -f "fuzz/$corpus.dict" ]; then options+=("-dict=fuzz/$corpus.dict"); fi
# Host-call inputs are sequences: let them be long from the start rather than grow slowly.
if [ "$corpus" = host_calls ]; then options+=(-max_len=600 -len_control=0); fi
# The build makes UBSan reports fatal; halt_on_error keeps a report fatal should that flag change.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "./build-fuzz/fuzz/fuzz_$corpus" -seed="$seed" \
  -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=60 "${options[@]}" -artifact_prefix="$work/" \
  "$work/corpus"
