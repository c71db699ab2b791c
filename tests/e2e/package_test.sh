#!/usr/bin/env bash
# The Debian package that make package builds: its control fields (Depends
# from dpkg-shlibdeps), its files, gp --version run from a scratch root it
# was unpacked into, and lintian's verdict where lintian is installed.
# Usage: package_test.sh path/to/gp build-dir
set -u
build=$(realpath "$2")
. "$(dirname "$0")/lib.sh"
tmp=$E2E_TMP

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: no $tool"
    exit 0
  fi
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)

# The package goes to a scratch directory, so that the build's own
# make package output is left alone.
(cd "$build" && cpack -G DEB -B "$tmp/out") >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; e2e_fail "cpack failed"; }
deb=$tmp/out/gleamypolish_${version}_${arch}.deb
[ -f "$deb" ] || e2e_fail "no $deb: $(ls "$tmp/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = gleamypolish ] || e2e_fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || e2e_fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || e2e_fail "Architecture: $(field Architecture)"
grep -q '^[^<>]\+ <[^<> ]\+@[^<> ]\+>$' <<<"$(field Maintainer)" || e2e_fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
for lib in libc6 libncursesw6 libstdc++6; do
  grep -q "\(^\|, \)$lib (>= " <<<"$depends" || e2e_fail "Depends lacks $lib: $depends"
done

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
expected=$(printf '%s\n' ./usr/bin/gp ./usr/share/doc/gleamypolish/README.md \
  ./usr/share/doc/gleamypolish/changelog.gz ./usr/share/doc/gleamypolish/copyright \
  ./usr/share/doc/gleamypolish/doc/directory-screen.svg ./usr/share/doc/gleamypolish/doc/tree-screen.svg \
  ./usr/share/man/man1/gp.1.gz | sort)
[ "$files" = "$expected" ] || e2e_fail "the package holds:
$files"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1; print } END { exit bad }' >&2 ||
  e2e_fail "files not owned by root"

dpkg -x "$deb" "$tmp/root"
out=$("$tmp/root/usr/bin/gp" --version) || e2e_fail "gp --version from the unpacked package failed"
[ "$out" = "gp (GleamyPolish) $version" ] || e2e_fail "the packaged gp says $out"
changelog=$(gzip -dc "$tmp/root/usr/share/doc/gleamypolish/changelog.gz")
[ "$(head -n 1 <<<"$changelog")" = "gleamypolish ($version) unstable; urgency=medium" ] ||
  e2e_fail "changelog: $(head -n 1 <<<"$changelog")"

if command -v lintian >/dev/null; then
  lintian "$deb" >"$tmp/lintian.log" 2>&1
  rc=$?
  cat "$tmp/lintian.log"
  grep -q '^E: ' "$tmp/lintian.log" && e2e_fail "lintian reports errors"
  [ "$rc" = 0 ] || e2e_fail "lintian ended with $rc"
else
  echo "lintian not installed: not run"
fi

echo "package: all passed"
