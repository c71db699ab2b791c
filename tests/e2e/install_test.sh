#!/usr/bin/env bash
# make install into a staging root: every call takes its own PREFIX (not the
# first configure's), DESTDIR is honoured, and the installed tree holds the
# program, its manual page and its documents, and nothing else; the
# installed gp runs from there.
# Usage: install_test.sh path/to/gp build-dir
set -u
build=$(realpath "$2")
src=$(realpath "$(dirname "$0")/../..")
. "$(dirname "$0")/lib.sh"
tmp=$E2E_TMP

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# The make that runs this test passes its own flags and jobserver down;
# this make is a fresh one.
install_at() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL \
    make -C "$src" --no-print-directory install BUILD="$build" PREFIX="$1" DESTDIR="$2" \
    >"$tmp/make.log" 2>&1 || { cat "$tmp/make.log" >&2; e2e_fail "make install PREFIX=$1 failed"; }
}

expected_tree() {
  local p=${1#/}
  printf '%s\n' "$p/bin/gp" "$p/share/doc/gleamypolish/LICENSE" "$p/share/doc/gleamypolish/README.md" \
    "$p/share/doc/gleamypolish/doc/directory-screen.svg" "$p/share/doc/gleamypolish/doc/tree-screen.svg" \
    "$p/share/man/man1/gp.1.gz" | sort
}

for prefix in /opt/gleamy /usr/local/other; do
  root=$tmp/root${prefix//\//_}
  install_at "$prefix" "$root"
  tree=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
  [ "$tree" = "$(expected_tree "$prefix")" ] || e2e_fail "PREFIX=$prefix installed:
$tree"
  [ -x "$root$prefix/bin/gp" ] || e2e_fail "$root$prefix/bin/gp is not executable"
  out=$("$root$prefix/bin/gp" --version) || e2e_fail "the installed gp --version failed"
  [ "$out" = "gp (GleamyPolish) $version" ] || e2e_fail "the installed gp says $out"
  cmp -s "$src/LICENSE" "$root$prefix/share/doc/gleamypolish/LICENSE" || e2e_fail "LICENSE differs"
  cmp -s <(gzip -dc "$root$prefix/share/man/man1/gp.1.gz") "$src/doc/gp.1" || e2e_fail "gp.1.gz is not doc/gp.1"
done

echo "install: all passed"
