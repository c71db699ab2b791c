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
# The bytes a cursor move on the directory screen sends, from the test that
# runs the terminal display on a pseudo-terminal.
if [ -x "$build/tests/gp_app_tests" ]; then
  echo "== cursor move on the directory screen"
  "$build/tests/gp_app_tests" --gtest_filter='TerminalDisplayBytes.*' | grep 'bytes to the terminal' ||
    echo "skipped (no usable terminal description)"
fi
