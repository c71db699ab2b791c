#!/usr/bin/env bash
# A back-up killed half-way, in tmux: gp copies a 200 MiB file over an older
# back-up on A: and is killed with SIGKILL while the copy is being written.
# The older back-up is still whole under its name and the source still
# reads as changed; the next run lists the file again, its copy clears away
# what the killed run left on A: and puts a complete copy in place.
# Usage: backup_kill_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

c=$E2E_TMP/c
a=$E2E_TMP/a
pidfile=$E2E_TMP/gp.pid
size=$((200 << 20))
mkdir -p "$c/DOCS" "$a"
# Real bytes throughout: a file with holes would copy faster than data.
head -c "$size" /dev/urandom >"$c/DOCS/BIG.DAT"
touch -d '2023-11-14 22:13:21.123456789' "$c/DOCS/BIG.DAT"
# An earlier run's back-up, with the archive bit a copy carries.
head -c 51200 /dev/urandom >"$a/BIG.DAT"
setfattr -n user.DOSATTRIB -v 0x30783230 "$a/BIG.DAT" || e2e_fail "setfattr is needed (package attr)"
touch -d '2023-11-01 12:00:00' "$a/BIG.DAT"
cp -p "$a/BIG.DAT" "$E2E_TMP/old-backup"

temporaries() { compgen -G "$a/.gpcopy-*"; }
xattr() { getfattr --only-values -n "$2" "$1" 2>/dev/null | tr -d '\0'; }
# A:\BIG.DAT is the back-up called $3: the bytes of file $1, the time $2 and
# the archive bit.
check_backup() {
  local b=$a/BIG.DAT
  cmp -s "$1" "$b" || e2e_fail "$3 differs from $1"
  [ "$(stat -c %y "$b")" = "$2" ] || e2e_fail "$3 has time $(stat -c %y "$b")"
  [ "$(xattr "$b" user.DOSATTRIB)" = 0x20 ] || e2e_fail "$3 has attributes $(xattr "$b" user.DOSATTRIB)"
}

# Opens C:\DOCS, tags its one changed file and copies it to A:.
start_copy() {
  e2e_wait_for 'Directory Tree'
  e2e_wait_for 'DOCS'
  e2e_keys Down
  e2e_wait_for 'PATH >> C:\DOCS\'
  e2e_keys Enter
  e2e_wait_for 'BIG     .DAT'
  e2e_keys Space
  e2e_wait_for '║   1║  Tagged  ║'
  e2e_copy_to a
  e2e_wait_for 'Press RETURN to start, ESC to quit'
  e2e_keys Enter
}

# gp's own process: the shell that writes the pid file becomes gp.
e2e_start backup_kill "$c" GP_DRIVE_C="$c" GP_DRIVE_A="$a"
e2e_run "sh -c 'echo \$\$ >\"$pidfile\"; exec \"$gp\"'; echo \"gp-exit=\$?\""
e2e_wait_for 'Directory Tree'
pid=$(cat "$pidfile")
start_copy

# Waits for the temporary and follows the write position of gp's handle on
# it, with shell builtins only and a millisecond between looks: the copy of
# the whole file takes a fraction of a second, less than a few forks of a
# polling tool, but some hundred of these looks.
temp="" fdinfo="" pos=0 deadline=$((SECONDS + 30))
while ((pos < size / 2 && SECONDS < deadline)); do
  if [ -z "$fdinfo" ]; then
    for t in "$a"/.gpcopy-*; do
      [ -f "$t" ] || continue
      for fd in /proc/"$pid"/fd/*; do
        if [[ "$fd" -ef "$t" ]]; then temp=$t fdinfo=/proc/$pid/fdinfo/${fd##*/}; fi
      done
    done
    [ -d /proc/"$pid" ] || break
  else
    read -r _ pos <"$fdinfo" 2>/dev/null || break
  fi
  ((pos < size / 2)) && e2e_nap 0.001
done
[ "$pos" -ge $((size / 2)) ] && kill -9 "$pid"
[ -n "$temp" ] || e2e_fail "no copy was being written on A:"
[ "$pos" -ge $((size / 2)) ] || e2e_fail "the copy ended before it could be killed (at $pos bytes)"
e2e_wait_for 'gp-exit=137'

# The terminal is left as gp had it.
e2e_run 'stty sane; tput rmcup; clear'
e2e_run 'echo shell-back'
e2e_wait_for 'shell-back'

# The killed copy exists only as its temporary.
[ -f "$temp" ] || e2e_fail "the killed copy's temporary is gone: nothing to clear up"
check_backup "$E2E_TMP/old-backup" '2023-11-01 12:00:00.000000000 +0000' "the older back-up"
# Never backed up: no stored attributes and no change record.
[ -z "$(xattr "$c/DOCS/BIG.DAT" user.DOSATTRIB)" ] ||
  e2e_fail "the source has attributes $(xattr "$c/DOCS/BIG.DAT" user.DOSATTRIB)"
[ -z "$(xattr "$c/DOCS/BIG.DAT" user.gleamypolish)" ] || e2e_fail "the source has a change record"

# A new run lists the file as changed and backs it up.
e2e_run_gp clear
start_copy
e2e_wait_for '║∙BIG     .DAT║' 60
e2e_wait_for '║   0║  Tagged  ║'

[ -z "$(temporaries)" ] || e2e_fail "temporaries left on A: $(temporaries)"
check_backup "$c/DOCS/BIG.DAT" '2023-11-14 22:13:21.123456789 +0000' "the new back-up"
[ "$(xattr "$c/DOCS/BIG.DAT" user.DOSATTRIB)" = 0x0 ] ||
  e2e_fail "the source is not marked backed up: $(xattr "$c/DOCS/BIG.DAT" user.DOSATTRIB)"
[ "$(ls -A "$a")" = BIG.DAT ] || e2e_fail "A: holds more than the copy: $(ls -A "$a")"

e2e_keys q
e2e_wait_for 'gp-exit=0'

echo "backup kill e2e: ok"
