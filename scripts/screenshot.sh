#!/usr/bin/env bash
# Draws docs/studio-and-designer.png again: sparkwell-studio on the built-in snow scene with the
# Designer open beside it, on a virtual X display, both windows side by side in one picture.
#
#   scripts/screenshot.sh [OUTPUT.png]
#
# BUILD (default build) is the build folder; AFTER (default 3000) the milliseconds the scene
# animates before the picture is taken. Installs Xvfb with apt-get when it is missing (sudo
# when not root) and builds sparkwell-studio when it is out of date.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD="${BUILD:-build}"
AFTER="${AFTER:-3000}"
OUTPUT="${1:-docs/studio-and-designer.png}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if ! command -v Xvfb >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends xvfb
fi

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -DSPARKWELL_BENCH=OFF
fi
cmake --build "$BUILD" -j2 --target sparkwell-studio
STUDIO="$BUILD/apps/sparkwell-studio"

mkdir -p "$(dirname "$OUTPUT")"
WORK="$(mktemp -d)"
XVFB_PID=""
cleanup() {
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1680x1000x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 1 100); do
  if [ -s "$WORK/display" ]; then break; fi
  if ! kill -0 "$XVFB_PID" 2>/dev/null; then cat "$WORK/xvfb.log" >&2; echo "screenshot.sh: Xvfb did not start" >&2; exit 1; fi
  sleep 0.1
done
if [ ! -s "$WORK/display" ]; then echo "screenshot.sh: Xvfb gave no display" >&2; exit 1; fi
DISPLAY_NUMBER="$(head -n1 "$WORK/display")"

DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK" \
  "$STUDIO" --screenshot "$OUTPUT" --after "$AFTER"
echo "wrote $OUTPUT"
