#!/usr/bin/env bash
# A back-up batch ended by SIGTERM, then by SIGHUP, in tmux: gp copies 400
# files over their older back-ups on A:, so that every copy, the batch's own
# and those its threads make ahead, is written under a temporary name, and
# is sent the signal while the batch is under way. It dies of the signal
# with the terminal given back and leaves no temporary on A:: every file
# there is its older back-up or its whole new copy.
# Usage: backup_signal_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

files=400
size=65536
c=$E2E_TMP/c
a=$E2E_TMP/a
pidfile=$E2E_TMP/gp.pid
mkdir -p "$c/DOCS" "$a"
head -c $((files * size)) /dev/urandom >"$E2E_TMP/all"
(cd "$c/DOCS" && split -b $size -d -a 4 --additional-suffix=.DAT "$E2E_TMP/all" F)
rm "$E2E_TMP/all"
for f in "$c"/DOCS/*.DAT; do printf 'an older back-up\r\n' >"$a/${f##*/}"; done

# Both forms: A: may have no extended attributes, whose copies are then
# under way as ~GPppppp.~nn.
temporaries() { compgen -G "$a/.gpcopy-*"; compgen -G "$a/~GP?????.~??"; }

# gp under a shell that is not interactive: an interactive one puts its own
# terminal modes back when a job dies of a signal, and would hide a terminal
# gp left raw. The modes are read once gp has ended, and the line that says
# so is the script's output, which the command line typed never shows.
cat >"$E2E_TMP/round.sh" <<'EOF'
sh -c 'echo $$ >"$1"; exec "$2"' round "$1" "$2"
rc=$?
stty -a >"$3"
echo "gp-ended=$rc"
EOF

tagged_shown() { e2e_capture | grep -Eq '║ *[1-9][0-9]*║  Tagged  ║'; }

# One round: gp from the tree, every file of C:\DOCS tagged and copied to A:,
# the signal sent once copies are being written there.
signal_mid_batch() {
  local sig=$1 want=$2
  e2e_run "clear; bash $E2E_TMP/round.sh $pidfile $gp $E2E_TMP/stty-$sig"
  e2e_wait_for 'Directory Tree'
  local pid
  pid=$(cat "$pidfile")
  e2e_keys Down
  e2e_wait_for 'PATH >> C:\DOCS\'
  e2e_keys Enter
  e2e_wait_for '   .DAT║     65,536║'
  e2e_keys t
  e2e_until 10 tagged_shown || e2e_fail "SIG$sig: the files were not tagged"
  e2e_copy_to a
  e2e_wait_for 'Press RETURN to start, ESC to quit'
  e2e_keys Enter
  # Shell builtins only, a millisecond between looks: the batch outruns a
  # polling tool's forks. Once several copies are under way at once, as the
  # threads make them.
  local deadline=$((SECONDS + 60)) seen=()
  shopt -s nullglob
  until ((${#seen[@]} >= 16)) || ((SECONDS >= deadline)) || [ ! -d /proc/"$pid" ]; do
    seen=("$a"/.gpcopy-* "$a"/~GP?????.~??)
    ((${#seen[@]} >= 16)) || e2e_nap 0.001
  done
  shopt -u nullglob
  ((${#seen[@]} >= 16)) || e2e_fail "SIG$sig: no copies were being written on A: (${#seen[@]})"
  kill -s "$sig" "$pid"
  e2e_wait_for "gp-ended=$want" 30

  grep -Eq '(^|[ ;])icanon( |;|$)' "$E2E_TMP/stty-$sig" && grep -Eq '(^|[ ;])echo( |;|$)' "$E2E_TMP/stty-$sig" ||
    e2e_fail "SIG$sig: terminal left raw: $(cat "$E2E_TMP/stty-$sig")"
  [ "$(e2e_format '#{alternate_on}')" = 0 ] || e2e_fail "SIG$sig: still on the alternate screen"
  [ "$(e2e_format '#{cursor_flag}')" = 1 ] || e2e_fail "SIG$sig: cursor left hidden"

  [ -z "$(temporaries)" ] || e2e_fail "SIG$sig: temporaries left on A:: $(temporaries | wc -l)"
  [ "$(ls -A "$a" | wc -l)" = "$files" ] || e2e_fail "SIG$sig: A: holds $(ls -A "$a" | wc -l) entries"
  # Sizes tell the two apart: the older back-ups are 18 bytes.
  local odd copied f
  odd=$(find "$a" -type f ! -size ${size}c ! -size 18c)
  [ -z "$odd" ] || e2e_fail "SIG$sig: neither an older back-up nor a whole copy: $odd"
  copied=$(find "$a" -type f -size ${size}c | wc -l)
  ((copied < files)) || e2e_fail "SIG$sig: the batch had ended before the signal"
  for f in $(find "$a" -type f -size ${size}c | sed -n '1~50p'); do
    cmp -s "$c/DOCS/${f##*/}" "$f" || e2e_fail "SIG$sig: ${f##*/} differs from its source"
  done
  for f in $(find "$a" -type f -size 18c | sed -n '1~50p'); do
    [ "$(cat "$f")" = $'an older back-up\r' ] || e2e_fail "SIG$sig: ${f##*/} is not its older back-up"
  done
  # A source counts as backed up (its archive bit cleared) only where its
  # whole copy is on A:.
  local marked
  # "0x0", with or without its NUL, in hex.
  marked=$(getfattr -e hex --absolute-names -n user.DOSATTRIB "$c"/DOCS/*.DAT 2>/dev/null |
    awk '/^# file: /{f=substr($0, 9)} /^user.DOSATTRIB=0x307830(00)?$/{print f}')
  for f in $marked; do
    cmp -s "$f" "$a/${f##*/}" || e2e_fail "SIG$sig: ${f##*/} marked backed up without its copy"
  done
  echo "SIG$sig: ${#seen[@]} copies under way, $copied of $files done," \
    "$(wc -w <<<"$marked") marked backed up, no temporary left"
}

e2e_start backup_signal "$c" GP_DRIVE_C="$c" GP_DRIVE_A="$a"
signal_mid_batch TERM 143
signal_mid_batch HUP 129

echo "backup signal e2e: ok"
