#!/usr/bin/env bash
# The main menu on a real terminal. Item 1: M, 1, a pattern typed, ESC,
# ESC, q; the settings file holds the pattern, and at the next start X on
# the directory screen purges the files it names. Item 4: the switches
# flipped are saved, and the next start opens the directory list first and
# copies to the floppy at once, without review.
# Usage: menu_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

c=$E2E_TMP/c
a=$E2E_TMP/a
mkdir -p "$c/WORK" "$a"
printf 'keep\r\n' >"$c/WORK/PLAN.TXT"
printf 'clutter\r\n' >"$c/WORK/PLAN.BAK"
printf 'clutter\r\n' >"$c/WORK/OLD.BAK"

# The settings record: 7 patterns of 15 bytes, then the three switches.
pattern() { dd if="$c/gpprms.dat" bs=1 skip=$((($1 - 1) * 15)) count=15 2>/dev/null; }
switch() { od -An -tu1 -j "$1" -N1 "$c/gpprms.dat" | tr -d ' '; }

e2e_start_gp menu "$c/WORK" GP_DRIVE_C="$c" GP_DRIVE_A="$a" ESCDELAY=25
e2e_keys m
e2e_wait_for 'M  A  I  N     M  E  N  U'
e2e_keys 1
e2e_wait_for 'ENTER/EDIT Delete File Spec''ifications'
e2e_text '*.bak'
e2e_wait_for '*.BAK'
[ "$(e2e_format '#{cursor_x},#{cursor_y}')" = "45,8" ] || e2e_fail "the cursor is not after the pattern"
e2e_keys Escape
e2e_wait_for '1 = Enter Global Delete Specification'
e2e_keys Escape
e2e_wait_for 'Directory Tree'
e2e_keys q
e2e_wait_for 'gp-exit=0'
[ "$(pattern 1)" = '*.BAK          ' ] || e2e_fail "pattern 1 is '$(pattern 1)'"
[ "$(pattern 2)" = '               ' ] || e2e_fail "pattern 2 is '$(pattern 2)'"

# The next start: X lists the matches for review, RETURN erases them.
e2e_run_gp clear
e2e_wait_for 'Directory Tree'
e2e_wait_for 'PATH >> C:\WORK\'
e2e_keys Enter
e2e_wait_for 'File Name'
e2e_keys x
e2e_wait_for 'Erasing this file'
e2e_capture | grep -qF 'PLAN.TXT' && e2e_fail "a file that matches no pattern is up for erasing"
e2e_keys Enter
e2e_wait_for 'File Name'
e2e_until 5 test ! -e "$c/WORK/OLD.BAK" || e2e_fail "OLD.BAK was not purged"
[ -e "$c/WORK/PLAN.BAK" ] && e2e_fail "PLAN.BAK was not purged"
[ -e "$c/WORK/PLAN.TXT" ] || e2e_fail "PLAN.TXT was purged"

# Item 4: Copy to Floppy immediate, Load To the directory; M from the
# directory screen.
e2e_keys m
e2e_wait_for '4 = Install'
e2e_keys 4
e2e_wait_for 'Return required'
e2e_keys Down Space
e2e_wait_for 'Immediate'
e2e_keys Down Space
e2e_wait_for ' Directory'
e2e_keys Escape
e2e_wait_for '4 = Install'
e2e_keys Escape
e2e_wait_for 'File Name'
e2e_keys q
e2e_wait_for 'gp-exit=0'
[ "$(switch 106)" = 1 ] || e2e_fail "Copy to Floppy is not saved as Immediate"
[ "$(switch 107)" = 0 ] || e2e_fail "Load To is not saved as Directory"
[ "$(switch 105)" = 1 ] || e2e_fail "CRT changed"

# The next start opens the start directory's files, and C, A copies at once.
e2e_run_gp clear
e2e_wait_for 'PLAN    .TXT'
[ "$(e2e_row 1 | sed 's/ *$//')" = '  PATH >> C:\WORK\' ] || e2e_fail "the start is not in the directory list"
e2e_copy_to a
e2e_until 5 test -e "$a/PLAN.TXT" || e2e_fail "nothing was copied without review"
e2e_capture | grep -qF 'Press RETURN' && e2e_fail "the copy waited for RETURN"
e2e_wait_for 'File Name'
e2e_keys q
e2e_wait_for 'gp-exit=0'

# A settings file that cannot be read ends the program at once, with the
# I/O error's exit code, which the usage error's 2 does not share.
rm "$c/gpprms.dat"
mkdir "$c/gpprms.dat"
e2e_run_gp clear
e2e_wait_for 'gp-exit=3'
e2e_capture | grep -qF 'unrecoverable I/O error' || e2e_fail "no message of the I/O error"
exit 0
