#!/usr/bin/env bash
# gp with two mapped drives in tmux: F3 changes to D and back to C, letters
# that name no drive or a missing one are refused with their messages, C
# and R make and remove a directory below the cursor on the host, and a
# directory with files goes only after its Y. Q ends with exit code 0.
# Usage: drives_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

c=$E2E_TMP/c
d=$E2E_TMP/d
mkdir -p "$c/DOCS" "$c/SRC" "$d/DATA" "$d/WORK"
printf 'read me\r\n' >"$c/DOCS/README.TXT"
printf 'int x;\r\n' >"$c/SRC/MAIN.C"
printf 'numbers\r\n' >"$d/DATA/TABLE.DAT"
printf 'more\r\n' >"$d/DATA/MORE.DAT"
printf 'notes\r\n' >"$d/WORK/NOTES.TXT"

e2e_start_gp drives "$c" "GP_DRIVE_C=$c" "GP_DRIVE_D=$d" "GP_DRIVE_M=$E2E_TMP/missing"
e2e_wait_for '  C:(ROOT) ┬ DOCS'

# To D: its tree, the cursor on its root.
e2e_keys F3
e2e_wait_for 'Enter Letter of Drive to Change to (ESC to abort):'
e2e_text 'd'
e2e_wait_for '  D:(ROOT) ┬ DATA'
e2e_wait_row 2 '  PATH >> D:\'
grep -qF 'DOCS' <<<"$(e2e_capture)" && e2e_fail "C's tree is still shown"
[ "$(e2e_format '#{cursor_x},#{cursor_y}')" = "1,3" ] ||
  e2e_fail "cursor at $(e2e_format '#{cursor_x},#{cursor_y}'), not on D's root"

# A letter with no drive, and one whose directory is missing.
e2e_keys F3
e2e_wait_for 'Enter Letter of Drive to Change to'
e2e_text 'q'
e2e_wait_for 'Invalid drive letter'
e2e_wait_for '- Press any key to continue'
e2e_text 'x'
e2e_wait_gone 'Invalid drive letter'
e2e_keys F3
e2e_wait_for 'Enter Letter of Drive to Change to'
e2e_text 'm'
e2e_wait_for 'Drive not ready'
e2e_text 'x'
e2e_wait_for '  D:(ROOT) ┬ DATA'
grep -qF 'Drive not ready' <<<"$(e2e_capture)" && e2e_fail "the message stayed"

# C below D's root: NEW DIR makes NEW, on the host too.
e2e_keys c
e2e_wait_for 'Enter Name of Directory to Create (ESC to abort):'
e2e_text 'new dir'
e2e_keys Enter
e2e_wait_for '├ NEW'
[ -d "$d/NEW" ] || e2e_fail "no NEW on the host"
[ -e "$d/NEW DIR" ] && e2e_fail "the blank was not cut"

# R of the empty NEW: gone without a question.
e2e_keys r
e2e_wait_for 'Enter Name of Directory to Remove (ESC to abort):'
e2e_text 'new'
e2e_keys Enter
e2e_wait_gone 'NEW'
[ -e "$d/NEW" ] && e2e_fail "NEW is still on the host"

# R of DATA, which holds files: the question, N keeps it, Y erases it.
e2e_keys r
e2e_wait_for 'Enter Name of Directory to Remove'
e2e_text 'data'
e2e_keys Enter
e2e_wait_for ' Directory D:\DATA contains File(s).'
e2e_wait_for ' Do you want to erase? [Y/N]'
e2e_text 'n'
e2e_wait_for 'R=Remove Directory'
[ -f "$d/DATA/TABLE.DAT" ] || e2e_fail "N erased the files"
e2e_keys r
e2e_wait_for 'Enter Name of Directory to Remove'
e2e_text 'data'
e2e_keys Enter
e2e_wait_for ' Do you want to erase? [Y/N]'
e2e_text 'y'
e2e_wait_for '  D:(ROOT) ─ WORK'
[ -e "$d/DATA" ] && e2e_fail "DATA is still on the host"

# Back to C: its tree as it was left.
e2e_keys F3
e2e_wait_for 'Enter Letter of Drive to Change to'
e2e_text 'c'
e2e_wait_for '  C:(ROOT) ┬ DOCS'
e2e_wait_row 2 '  PATH >> C:\'

e2e_keys q
e2e_wait_for 'gp-exit=0'
[ -d "$c/DOCS" ] && [ -d "$c/SRC" ] && [ -d "$d/WORK" ] || e2e_fail "a directory went missing"
echo "drives e2e: ok"
