#!/usr/bin/env bash
# Runs every benchmark program of the build; each prints its own figures beside
# the reference tool it is measured against.
set -eu
build=${1:-build}
found=0
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b"
done
[ $found = 1 ] || echo "no benchmarks yet"
