#!/usr/bin/env bash
# The Debian package that make package builds: its control fields (Depends
# from dpkg-shlibdeps), its files, none of them a path of Debian's pari-gp
# (whose /usr/bin/gp and gp.1 the program's short name would take), the
# program's --version run from a scratch root it was unpacked into, and
# lintian's verdict; skipped where lintian or the packaging tools are missing.
# Usage: package_test.sh path/to/gp build-dir
set -u
build=$(realpath "$2")
. "$(dirname "$0")/lib.sh"
tmp=$E2E_TMP

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || e2e_skip "no $tool"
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
expected=$(printf '%s\n' ./usr/bin/gleamypolish ./usr/share/doc/gleamypolish/README.md \
  ./usr/share/doc/gleamypolish/changelog.gz ./usr/share/doc/gleamypolish/copyright \
  ./usr/share/doc/gleamypolish/doc/directory-screen.svg ./usr/share/doc/gleamypolish/doc/tree-screen.svg \
  ./usr/share/man/man1/gleamypolish.1.gz | sort)
[ "$files" = "$expected" ] || e2e_fail "the package holds:
$files"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1; print } END { exit bad }' >&2 ||
  e2e_fail "files not owned by root"

# pari-gp's paths, from its package where the archive can be reached, else
# as its 2.15 package has them.
pari_paths() {
  if (cd "$tmp" && timeout 60 apt-get download pari-gp) >"$tmp/pari.log" 2>&1 &&
    dpkg-deb -c "$tmp"/pari-gp_*.deb >"$tmp/pari.list" 2>/dev/null; then
    echo "pari-gp: $(basename "$tmp"/pari-gp_*.deb)" >&2
    awk '$1 !~ /^d/ { print $6 }' "$tmp/pari.list"
    return
  fi
  echo "pari-gp: the archive cannot be reached; the paths kept here" >&2
  printf '%s\n' ./etc/gprc ./usr/bin/gp ./usr/bin/gp-2.15 ./usr/bin/tex2mail \
    ./usr/share/man/man1/gp.1.gz ./usr/share/man/man1/gp-2.15.1.gz ./usr/share/man/man1/pari.1.gz \
    ./usr/share/man/man1/tex2mail.1.gz ./usr/share/menu/pari-gp ./usr/share/pixmaps/pari-gp.xpm \
    ./usr/share/doc/pari-gp/README ./usr/share/doc/pari-gp/copyright ./usr/share/doc/pari-gp/changelog.gz
}
pari=$(pari_paths | sort -u)
[ -n "$pari" ] || e2e_fail "no paths of pari-gp"
grep -qx './usr/bin/gp' <<<"$pari" || e2e_fail "pari-gp has no /usr/bin/gp any more: $pari"
shared=$(comm -12 <(echo "$files") <(echo "$pari"))
[ -z "$shared" ] || e2e_fail "the package shares paths with pari-gp:
$shared"

dpkg -x "$deb" "$tmp/root"
out=$("$tmp/root/usr/bin/gleamypolish" --version) || e2e_fail "--version from the unpacked package failed"
[ "$out" = "gp (GleamyPolish) $version" ] || e2e_fail "the packaged program says $out"
changelog=$(gzip -dc "$tmp/root/usr/share/doc/gleamypolish/changelog.gz")
[ "$(head -n 1 <<<"$changelog")" = "gleamypolish ($version) unstable; urgency=medium" ] ||
  e2e_fail "changelog: $(head -n 1 <<<"$changelog")"

command -v lintian >/dev/null || e2e_skip "lintian not installed: the package's other checks passed"
lintian "$deb" >"$tmp/lintian.log" 2>&1
rc=$?
cat "$tmp/lintian.log"
grep -q '^[EW]: ' "$tmp/lintian.log" && e2e_fail "lintian reports errors or warnings"
[ "$rc" = 0 ] || e2e_fail "lintian ended with $rc"

echo "package: all passed"
