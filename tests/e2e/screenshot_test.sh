#!/usr/bin/env bash
# tools/screenshot takes its pictures from the real program, and the ones in
# doc/ are what it takes now: a screen that changed needs `make screenshots`.
# Usage: screenshot_test.sh path/to/gp build-dir
set -u
. "$(dirname "$0")/lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$2" && pwd)

"$root/tools/screenshot" "$build" "$E2E_TMP/doc" >/dev/null || e2e_fail "tools/screenshot failed"
for name in tree-screen directory-screen; do
  svg=$E2E_TMP/doc/$name.svg
  python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$svg" ||
    e2e_fail "$name.svg is not well-formed"
  cmp -s "$svg" "$root/doc/$name.svg" ||
    e2e_fail "doc/$name.svg is not what the program shows now: run make screenshots"
done
grep -qF '>Directory Tree<' "$E2E_TMP/doc/tree-screen.svg" || e2e_fail "no tree in the picture"
grep -qF 'NOTES   .TXT' "$E2E_TMP/doc/directory-screen.svg" || e2e_fail "no files in the picture"
echo "screenshot e2e: ok"
