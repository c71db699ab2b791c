#!/usr/bin/env bash
# gp's command line without a terminal: help and the version on standard
# output with exit code 0, a wrong argument with the usage on standard error
# and exit code 2, none of them touching the terminal or leaving a settings
# file; the directory switch still goes on to start the program.
# Usage: command_line_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
build=$(realpath "$2")
. "$(dirname "$0")/lib.sh"
tmp=$E2E_TMP

# Runs gp with no terminal at all (no TERM, no terminal on any stream) in a
# fresh directory; sets rc, out and err.
run() {
  local dir
  dir=$(mktemp -d "$tmp/run-XXXXXX")
  (cd "$dir" && env -u TERM "$gp" "$@" </dev/null >"$tmp/out" 2>"$tmp/err")
  rc=$?
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
  [ -z "$(ls -A "$dir")" ] || e2e_fail "gp $* left files behind: $(ls -A "$dir")"
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || e2e_fail "no project version in $build/CMakeCache.txt"

for option in --help -h '/?'; do
  run "$option"
  [ "$rc" = 0 ] || e2e_fail "gp $option: exit $rc, stderr: $err"
  [ -z "$err" ] || e2e_fail "gp $option wrote to stderr: $err"
  [ "$(head -n 1 <<<"$out")" = 'Usage - GP or GP /D' ] || e2e_fail "gp $option: first line $(head -n 1 <<<"$out")"
  for word in /D GP_DRIVE_A GP_DRIVE_C GP_FLOPPIES ESCDELAY NO_COLOR gpprms.dat --version; do
    grep -qF -- "$word" <<<"$out" || e2e_fail "gp $option does not name $word"
  done
done
usage=$out

run --version
[ "$rc" = 0 ] || e2e_fail "gp --version: exit $rc, stderr: $err"
[ "$out" = "gp (GleamyPolish) $version" ] || e2e_fail "gp --version printed '$out', the project is $version"
[ -z "$err" ] || e2e_fail "gp --version wrote to stderr: $err"

# Any other first argument, compared exactly, case included.
for arg in foo /DX -d D / --HELP -v ''; do
  run "$arg"
  [ "$rc" = 2 ] || e2e_fail "gp '$arg': exit $rc, not 2"
  [ -z "$out" ] || e2e_fail "gp '$arg' wrote to stdout: $out"
  [ "$(head -n 1 <<<"$err")" = "gp: unknown argument '$arg'" ] || e2e_fail "gp '$arg': $(head -n 1 <<<"$err")"
  [ "$(tail -n +2 <<<"$err")" = "$usage" ] || e2e_fail "gp '$arg': the usage on stderr differs from --help's"
done
run foo /D
[ "$rc" = 2 ] || e2e_fail "gp foo /D: exit $rc, not 2"
run --help foo
[ "$rc" = 0 ] && [ "$out" = "$usage" ] || e2e_fail "gp --help foo: exit $rc"

# The directory switch is the program's own: it goes on to open the terminal,
# which is refused here, before any settings file is made.
for arg in /D /d; do
  run "$arg"
  [ "$rc" = 1 ] || e2e_fail "gp $arg without a terminal: exit $rc, not 1"
  [ "$err" = "gp: standard input and output must be a terminal" ] || e2e_fail "gp $arg: $err"
done

# Answered even where nothing else would work: no working directory.
mkdir "$tmp/gone"
out=$(cd "$tmp/gone" && rmdir "$tmp/gone" && "$gp" --version </dev/null 2>&1)
rc=$?
[ "$rc" = 0 ] && [ "$out" = "gp (GleamyPolish) $version" ] || e2e_fail "gp --version in a removed directory: exit $rc, $out"

# A failed write is no success.
if [ -w /dev/full ]; then
  for option in --help --version; do
    "$gp" "$option" >/dev/full 2>"$tmp/err"
    rc=$?
    [ "$rc" = 1 ] || e2e_fail "gp $option to a full disk: exit $rc, not 1"
    grep -q '^gp: cannot write the answer: No space left on device$' "$tmp/err" ||
      e2e_fail "gp $option to a full disk said: $(cat "$tmp/err")"
  done
  "$gp" foo 2>/dev/full
  rc=$?
  [ "$rc" = 1 ] || e2e_fail "gp foo with stderr on a full disk: exit $rc, not 1"
fi

echo "command line: all passed"
