#!/usr/bin/env bash
# What lib.sh leaves behind, whichever way a test ends: an orderly end,
# e2e_fail, SIGTERM, SIGHUP, SIGINT or SIGKILL (as ctest ends a test that
# overruns its time). Each time the test's tmux server is gone and so is
# its temporary directory with the server's socket; as root, a file system
# the test mounted there is unmounted too.
# Usage: cleanup_test.sh path/to/gp build-dir
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

# The test that is ended: its temporary directory and its tmux server's
# pid go to the file $1 once the server runs, then it ends as $2 says, at
# a word on the pipe $1.go or by the signal.
cat >"$E2E_TMP/ended.sh" <<'EOF'
. "$3/lib.sh"
e2e_start ended "$E2E_TMP"
if [ "$(id -u)" = 0 ]; then
  mkdir "$E2E_TMP/mnt" && mount -t tmpfs -o size=1m tmpfs "$E2E_TMP/mnt" || e2e_fail "no tmpfs"
fi
echo "$E2E_TMP $(e2e_format '#{pid}')" >"$1.tmp"
mv "$1.tmp" "$1"
case $2 in
  exit) read -r _ <"$1.go" && exit 0 ;;
  fail) read -r _ <"$1.go" && e2e_fail "as the test asks" 2>/dev/null ;;
  *) e2e_nap 60 ;;
esac
EOF

# With job control the ended test runs in a process group of its own, as
# ctest's children do, and not with SIGINT ignored as a plain background job.
set -m
gone() { [ ! -e "$1" ] && e2e_ended "$2" && ! grep -qF " $1/" /proc/self/mounts; }

for end in exit fail TERM HUP INT KILL; do
  said=$E2E_TMP/said-$end
  mkfifo "$said.go"
  bash "$E2E_TMP/ended.sh" "$said" "$end" "$here" &
  test=$!
  e2e_until 15 test -s "$said" || e2e_fail "$end: the ended test did not start"
  read -r tmp server <"$said"
  [ -d "$tmp" ] && [ -S "$tmp/tmux.sock" ] && e2e_running "$server" ||
    e2e_fail "$end: no server or no socket in $tmp"
  case $end in
    exit | fail) echo go >"$said.go" ;;
    *) kill -s "$end" "$test" ;;
  esac
  wait "$test" 2>/dev/null
  rc=$?
  case $end in
    exit) want=0 ;;
    fail) want=1 ;;
    *) want=$((128 + $(kill -l "$end"))) ;;
  esac
  [ "$rc" = "$want" ] || e2e_fail "$end: exit status $rc, not $want"
  # After SIGKILL the guard clears up within about a second.
  e2e_until 10 gone "$tmp" "$server" ||
    e2e_fail "$end: left $(ls -A "$tmp" 2>/dev/null | tr '\n' ' ')$(e2e_running "$server" && echo "and server $server")"
done

echo "cleanup e2e: ok"
