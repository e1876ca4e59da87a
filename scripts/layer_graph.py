#!/usr/bin/env python3
"""Prints which layer includes which, from the #include lines under src/ and apps/, and exits 1 when an
include runs up the layers. The build refuses such an include already; this draws the picture
for docs/ARCHITECTURE.md."""
import pathlib
import re
import sys

LAYERS = ["base", "platform", "engine", "control", "windows", "script", "host", "export", "cli", "studio", "apps"]
FOLDER_LAYER = {layer: layer for layer in LAYERS}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')

root = pathlib.Path(__file__).resolve().parent.parent
src = root / "src"
files = [(path, FOLDER_LAYER[path.relative_to(src).parts[0]]) for path in sorted(src.rglob("*"))
         if path.suffix in (".h", ".cpp")]
files += [(path, "apps") for path in sorted((root / "apps").rglob("*")) if path.suffix in (".h", ".cpp")]
edges = {}
for path, source in files:
    for line in path.read_text(encoding="utf-8").splitlines():
        match = INCLUDE.match(line)
        if match and match.group(1) in FOLDER_LAYER:
            target = FOLDER_LAYER[match.group(1)]
            if target != source:
                edges[(source, target)] = edges.get((source, target), 0) + 1

upward = False
for layer in reversed(LAYERS):
    below = [f"{t} ({n})" for (s, t), n in sorted(edges.items(), key=lambda e: LAYERS.index(e[0][1]), reverse=True)
             if s == layer]
    print(f"{layer:9} -> {', '.join(below) if below else '(nothing)'}")
for (s, t), n in edges.items():
    if LAYERS.index(t) > LAYERS.index(s):
        print(f"UPWARD: {s} includes {t} ({n} lines)")
        upward = True
sys.exit(1 if upward else 0)
