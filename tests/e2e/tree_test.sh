#!/usr/bin/env bash
# gp on a real directory tree in tmux: the tree appears with the changed
# directories reachable, the cursor keys and F1 move as they should, Q ends
# the program, the settings file is left behind and the terminal is given
# back as it was. Then an unusable terminal type is refused.
# Usage: tree_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

drive=$E2E_TMP/drive
mkdir -p "$drive/DOS" "$drive/SRC/LIB" "$drive/WORK"
printf 'format\r\n' >"$drive/DOS/FORMAT.COM"
printf 'int x;\r\n' >"$drive/SRC/LIB/NEW.C"
printf 'notes\r\n' >"$drive/WORK/NOTES.TXT"
# DOS holds only backed-up files: its stored archive bit is clear.
# The value is the text "0x0" and its NUL, written as hexadecimal bytes.
setfattr -n user.DOSATTRIB -v 0x30783000 "$drive/DOS/FORMAT.COM" ||
  e2e_fail "setfattr is needed (package attr)"

e2e_start tree "$drive"
e2e_run 'clear; echo before-gp'
e2e_wait_for 'before-gp'
e2e_run_gp
e2e_wait_for 'Directory Tree'
e2e_wait_for 'PATH >> C:\'

screen=$(e2e_capture)
grep -qF '  C:(ROOT) ┬ DOS' <<<"$screen" || e2e_fail "no root line"
grep -qF '           ├ SRC ────── LIB' <<<"$screen" || e2e_fail "no SRC line"
grep -qF '           └ WORK' <<<"$screen" || e2e_fail "no WORK line"
grep -qF 'F1=Access Directories with Archive Files Only (ON)' <<<"$screen" ||
  e2e_fail "no title"
grep -qF ' RETURN to select directory      R=Remove Directory   F3=Change Drive    Q=Quit' \
  <<<"$screen" || e2e_fail "no legend"

# Only the directories with changed files are visited: DOS and SRC are not.
e2e_keys Down
e2e_wait_for 'PATH >> C:\SRC\LIB\'
e2e_keys Down
e2e_wait_for 'PATH >> C:\WORK\'
# tmux counts from 0: screen column 13, row 6.
[ "$(e2e_format '#{cursor_x},#{cursor_y}')" = "12,5" ] ||
  e2e_fail "cursor at $(e2e_format '#{cursor_x},#{cursor_y}'), not in front of WORK"
e2e_keys F1
e2e_wait_for 'Archive Files Only (OFF)'
e2e_keys Up
e2e_wait_for 'PATH >> C:\SRC\LIB\'
e2e_keys Up
e2e_wait_for 'PATH >> C:\SRC\'
e2e_keys Home
# The pane drops trailing blanks: the root's path line ends the line.
e2e_wait_row 2 '  PATH >> C:\'

e2e_keys q
e2e_wait_for 'gp-exit=0'
screen=$(e2e_capture)
grep -qF 'before-gp' <<<"$screen" || e2e_fail "the shell's screen did not come back"
grep -qF 'Directory Tree' <<<"$screen" && e2e_fail "the tree stayed on the terminal"
[ "$(e2e_format '#{alternate_on}')" = "0" ] || e2e_fail "still on the alternate screen"
[ "$(e2e_format '#{cursor_flag}')" = "1" ] || e2e_fail "cursor left hidden"

size=$(stat -c %s "$drive/gpprms.dat" 2>/dev/null) || e2e_fail "no gpprms.dat"
[ "$size" = 108 ] || e2e_fail "gpprms.dat is $size bytes, not 108"

# The typed line still echoes: the terminal modes are back.
e2e_run 'echo typed-after'
e2e_wait_for 'typed-after'

# A terminal type nobody knows: one line, a non-zero exit, nothing drawn.
# The message is caught in a file, so that what the shell echoes does not
# count; only the program's own leaks are of interest here.
e2e_run "TERM=no-such-terminal ASAN_OPTIONS=detect_leaks=0 '$gp' 2>'$E2E_TMP/bad-term.err'; echo \"bad-term-exit=\$?\" >'$E2E_TMP/bad-term.rc'"
e2e_until 15 test -s "$E2E_TMP/bad-term.rc"
rc=$(cat "$E2E_TMP/bad-term.rc" 2>/dev/null) || e2e_fail "gp did not end on an unknown terminal"
[ "$rc" = "bad-term-exit=0" ] && e2e_fail "an unknown terminal was accepted"
lines=$(grep -c . "$E2E_TMP/bad-term.err")
[ "$lines" = 1 ] || e2e_fail "$lines lines of message, not one: $(cat "$E2E_TMP/bad-term.err")"
e2e_capture | grep -qF 'Directory Tree' && e2e_fail "drew on an unknown terminal"

echo "tree e2e: ok"
