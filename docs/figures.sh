#!/usr/bin/env bash
# Draws the figures of the README's sign conventions: the worked example
# (examples/ref.txt, L1 = 0, L2 = 50, pitch 10) with A = 100 and A = -100,
# each with the widths 1 and -1 beside the clothoid itself (width 0).
#
#   docs/figures.sh [BUILD_DIR [OUT_DIR]]
#
# BUILD_DIR holds clothoid and clothoid-svg (default build), OUT_DIR gets
# conventions-a100.svg and conventions-a-100.svg (default docs).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
mkdir -p "${2:-$src/docs}"
out=$(cd "${2:-$src/docs}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/examples/ref.txt" "$work/"
cd "$work"
for a in 100 -100; do
  for w in 1 0 -1; do
    "$build/clothoid" ref.txt "$a" 0 50 10 "$w"
    mv temp.txt "w$w.txt"
  done
  "$build/clothoid-svg" -t "A = $a" -o "$out/conventions-a$a.svg" ref.txt \
    "w1.txt=width 1" "w0.txt=width 0 (the clothoid)" "w-1.txt=width -1"
done
