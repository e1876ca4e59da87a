#!/usr/bin/env bash
# Installs what the build needs on a fresh Debian machine. clang, its compiler runtime (the
# sanitizers and libFuzzer) and llvm (llvm-symbolizer, for readable stacks) serve the fuzz build.
# libspng writes frame files; libwebp and FFmpeg's libraries write animated WebP and video.
# The WMF player needs a font set of its own to start at all (it refuses every file without
# one), and it comes only as a recommendation, which --no-install-recommends leaves out.
# Emscripten compiles the engine for the web page (--out effect.html) and Chromium runs the
# tests that open those pages; the native build needs neither.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  g++ cmake make pkg-config \
  qt6-base-dev libgl-dev libgif-dev \
  qt6-svg-dev libwmf-dev fonts-urw-base35 libuemf-dev libemf2svg-dev \
  libspng-dev libwebp-dev libavcodec-dev libavformat-dev libavutil-dev libswscale-dev \
  libgtest-dev libgmock-dev googletest \
  libbenchmark-dev \
  clang libclang-rt-dev llvm \
  emscripten chromium
