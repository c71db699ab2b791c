#!/usr/bin/env bash
# make install into a staging root: every call takes its own PREFIX (not the
# first configure's), DESTDIR is honoured, and the installed tree holds the
# program (gleamypolish), its manual page and its documents, and nothing
# else; the installed program runs from there. bin/gp is a link to it where
# that name was free, a gp that an earlier install of ours left becomes the
# link, and another program's gp is left exactly as it was.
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
  printf '%s\n' "$p/bin/gleamypolish" "$p/share/doc/gleamypolish/LICENSE" \
    "$p/share/doc/gleamypolish/README.md" "$p/share/doc/gleamypolish/doc/directory-screen.svg" \
    "$p/share/doc/gleamypolish/doc/tree-screen.svg" "$p/share/man/man1/gleamypolish.1.gz" | sort
}

# What bin/gp and man1/gp.1.gz are: the target of a link, the digest of a
# file, or none.
gp_names() {
  local p=$1
  for f in "$p/bin/gp" "$p/share/man/man1/gp.1.gz"; do
    if [ -L "$f" ]; then readlink "$f"; elif [ -e "$f" ]; then md5sum <"$f" | cut -c1-32; else echo none; fi
  done
}

for prefix in /opt/gleamy /usr/local/other; do
  root=$tmp/root${prefix//\//_}
  install_at "$prefix" "$root"
  tree=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
  [ "$tree" = "$(expected_tree "$prefix")" ] || e2e_fail "PREFIX=$prefix installed:
$tree"
  [ "$(gp_names "$root$prefix")" = "$(printf 'gleamypolish\ngleamypolish.1.gz')" ] ||
    e2e_fail "PREFIX=$prefix: gp and gp.1 are $(gp_names "$root$prefix")"
  for name in gleamypolish gp; do
    out=$("$root$prefix/bin/$name" --version) || e2e_fail "the installed $name --version failed"
    [ "$out" = "gp (GleamyPolish) $version" ] || e2e_fail "the installed $name says $out"
  done
  cmp -s "$src/LICENSE" "$root$prefix/share/doc/gleamypolish/LICENSE" || e2e_fail "LICENSE differs"
  cmp -s <(gzip -dc "$root$prefix/share/man/man1/gleamypolish.1.gz") "$src/doc/gleamypolish.1" ||
    e2e_fail "gleamypolish.1.gz is not doc/gleamypolish.1"
  # Installed again over itself: the links stay.
  install_at "$prefix" "$root"
  [ "$(gp_names "$root$prefix")" = "$(printf 'gleamypolish\ngleamypolish.1.gz')" ] ||
    e2e_fail "PREFIX=$prefix again: gp and gp.1 are $(gp_names "$root$prefix")"
done

# Another program's gp (a file, or a link to its own versioned name) and
# its manual stay; only gleamypolish is added.
for kind in file link; do
  root=$tmp/taken_$kind
  mkdir -p "$root/usr/local/bin" "$root/usr/local/share/man/man1"
  if [ "$kind" = file ]; then
    printf '#!/bin/sh\necho PARI/GP\n' >"$root/usr/local/bin/gp"
    chmod 755 "$root/usr/local/bin/gp"
  else
    printf '#!/bin/sh\necho PARI/GP\n' >"$root/usr/local/bin/gp-2.15"
    chmod 755 "$root/usr/local/bin/gp-2.15"
    ln -s gp-2.15 "$root/usr/local/bin/gp"
  fi
  echo 'the calculator' | gzip -c >"$root/usr/local/share/man/man1/gp.1.gz"
  before=$(gp_names "$root/usr/local")
  install_at /usr/local "$root"
  [ "$(gp_names "$root/usr/local")" = "$before" ] || e2e_fail "another program's gp ($kind) was replaced"
  [ "$("$root/usr/local/bin/gp")" = PARI/GP ] || e2e_fail "another program's gp ($kind) no longer runs"
  grep -q 'bin/gp is another program' "$tmp/make.log" || e2e_fail "make install did not say it kept gp"
  "$root/usr/local/bin/gleamypolish" --version >/dev/null || e2e_fail "gleamypolish beside it does not run"
done

# A gp that an earlier make install of ours put there (the program itself)
# gives way to the link.
root=$tmp/upgrade
mkdir -p "$root/usr/local/bin" "$root/usr/local/share/man/man1"
cp "$build/gleamypolish" "$root/usr/local/bin/gp"
gzip -c "$src/doc/gleamypolish.1" >"$root/usr/local/share/man/man1/gp.1.gz"
install_at /usr/local "$root"
[ "$(gp_names "$root/usr/local")" = "$(printf 'gleamypolish\ngleamypolish.1.gz')" ] ||
  e2e_fail "the gp of an earlier install: $(gp_names "$root/usr/local")"

echo "install: all passed"
