#!/usr/bin/env bash
# Q followed at once by SIGINT, SIGTERM or SIGHUP, many times over so that the
# signal lands anywhere in the end of the program: while the settings are
# saved, while the terminal is given back, or after. Every round must end
# either normally (0) or by the signal itself (128 + its number), never with
# another code, and leave the terminal as it was found.
# Usage: quit_signals_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
build=$(realpath "$2")
. "$(dirname "$0")/lib.sh"
watcher=$build/signal_when_written
[ -x "$watcher" ] || e2e_fail "no $watcher"

rounds=20
drive=$E2E_TMP/drive
mkdir -p "$drive/WORK"
printf 'notes\r\n' >"$drive/WORK/NOTES.TXT"

# One round in the pane: gp in the foreground (its pid for the test), then
# how it ended and the terminal modes it left, in files named after the round.
# A wrapper shell, because an interactive shell drops the rest of a command
# line when its job dies of SIGINT.
cat >"$E2E_TMP/round.sh" <<'EOF'
bash -c 'echo $$ >"$1.pid"; exec "$2"' round "$1" "$2"
echo $? >"$1.rc"
stty -a >"$1.stty"
echo "round-done $(basename "$1")"
EOF

mkfifo "$E2E_TMP/watcher"
e2e_start quit "$drive"

# Rounds alternate: the signal right after the key (it meets the program
# still running or saving), or as soon as the settings file has been written
# (it meets the terminal being given back, or the exit itself). That moment
# is caught by signal_when_written, which sleeps on inotify and a pidfd and
# sends the signal itself.
quit_and_signal() {
  local sig=$1 n=$2 name=$3
  local at=$E2E_TMP/$name
  : >"$drive/gpprms.dat"
  e2e_run "clear; bash $E2E_TMP/round.sh $at $gp"
  e2e_wait_for 'Directory Tree'
  local pid
  pid=$(cat "$at.pid")
  if ((n % 2)); then
    "$watcher" "$drive/gpprms.dat" "$pid" "$(kill -l "$sig")" 10 >"$E2E_TMP/watcher" &
    local watching=$! said="" out
    exec {out}<"$E2E_TMP/watcher"
    read -r said <&"$out"
    [ "$said" = watching ] || e2e_fail "round $n of SIG$sig: signal_when_written did not start"
    e2e_keys q
    read -r said <&"$out"
    exec {out}<&-
    wait "$watching" || e2e_fail "round $n of SIG$sig: the settings were never saved"
    echo "$said" >>"$E2E_TMP/$sig.caught"
  else
    e2e_keys q
    kill -s "$sig" "$pid" 2>/dev/null
  fi
  e2e_wait_for "round-done $name"

  local rc want
  rc=$(cat "$at.rc")
  want=$((128 + $(kill -l "$sig")))
  [ "$rc" = 0 ] || [ "$rc" = "$want" ] ||
    e2e_fail "round $n of SIG$sig: exit status $rc, not 0 or $want"
  grep -Eq '(^|[ ;])icanon( |;|$)' "$at.stty" && grep -Eq '(^|[ ;])echo( |;|$)' "$at.stty" ||
    e2e_fail "round $n of SIG$sig (exit $rc): terminal left raw: $(cat "$at.stty")"
  [ "$(e2e_format '#{alternate_on}')" = 0 ] ||
    e2e_fail "round $n of SIG$sig (exit $rc): still on the alternate screen"
  [ "$(e2e_format '#{cursor_flag}')" = 1 ] ||
    e2e_fail "round $n of SIG$sig (exit $rc): cursor left hidden"
  echo "$rc" >>"$E2E_TMP/$sig.codes"
}

for sig in INT TERM HUP; do
  for ((n = 0; n < rounds; n++)); do quit_and_signal "$sig" "$n" "$sig-$n"; done
  echo "SIG$sig: $(sort "$E2E_TMP/$sig.codes" | uniq -c | tr -s ' \n' ' ')" \
    "after the save: $(sort "$E2E_TMP/$sig.caught" | uniq -c | tr -s ' \n' ' ')"
done

echo "quit signals e2e: ok"
