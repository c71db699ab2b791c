#!/usr/bin/env bash
# The back-up of the whole tree in tmux, main menu item 5: the tree shows
# its changed directories highlighted; M, 5 and A ask for and take floppy
# A: as the destination; the review counts the changed files, RETURN
# copies every one under its path, the summary tells the counts, and back
# on the tree nothing is highlighted any more. Then the same back-up from
# the command line finds nothing left, and one changed file is copied again
# over its older back-up.
# Usage: whole_tree_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

c=$E2E_TMP/c
a=$E2E_TMP/a
mkdir -p "$c/DOCS/2023" "$c/WORK" "$c/SYS" "$a"
printf 'report\r\n' >"$c/DOCS/REPORT.TXT"
printf 'old report\r\n' >"$c/DOCS/2023/REPORT.TXT"
printf 'a long name\r\n' >"$c/DOCS/2023/Minutes of May.txt"
printf 'plan\r\n' >"$c/WORK/PLAN.TXT"
printf 'files=20\r\n' >"$c/SYS/CONFIG.SYS"
setfattr -n user.DOSATTRIB -v 0x30783000 "$c/SYS/CONFIG.SYS" || e2e_fail "setfattr is needed (package attr)"
touch -d '2023-05-31 17:00:00.5' "$c/DOCS/2023/Minutes of May.txt"

e2e_start_gp whole "$c" GP_DRIVE_C="$c" GP_DRIVE_A="$a"
e2e_wait_for '└ WORK'
e2e_highlighted DOCS || e2e_fail "DOCS is not highlighted"
e2e_highlighted SYS && e2e_fail "SYS, with nothing changed, is highlighted"

e2e_keys m
e2e_wait_for '5 = Back Up All Changed Files - Whole Tree'
e2e_keys 5
e2e_wait_for 'Enter Letter of Drive to Copy to'
e2e_keys a
e2e_wait_for 'Press RETURN to start, ESC to quit'
[ "$(e2e_row 4)" = '      From : C:\' ] || e2e_fail "no source on the review: $(e2e_row 4)"
[ "$(e2e_row 5)" = '        To : A:\' ] || e2e_fail "no destination on the review: $(e2e_row 5)"
[ "$(e2e_row 7)" = '       Changed files : 4' ] || e2e_fail "review: $(e2e_row 7)"
[ "$(e2e_row 9)" = '         Directories : 3' ] || e2e_fail "review: $(e2e_row 9)"
[ -z "$(ls -A "$a")" ] || e2e_fail "something was copied before RETURN"

e2e_keys Enter
e2e_wait_for 'Every changed file is backed up'
[ "$(e2e_row 14)" = '              Copied : 4 files (39 bytes)' ] || e2e_fail "summary: $(e2e_row 14)"
[ "$(e2e_row 15)" = '              Failed : 0 files' ] || e2e_fail "summary: $(e2e_row 15)"
for rel in DOCS/REPORT.TXT DOCS/2023/REPORT.TXT 'DOCS/2023/Minutes of May.txt' WORK/PLAN.TXT; do
  cmp -s "$c/$rel" "$a/$rel" || e2e_fail "'$rel' is not copied whole"
  [ "$(stat -c %y "$a/$rel")" = "$(stat -c %y "$c/$rel")" ] || e2e_fail "'$rel' lost its time"
  [ "$(e2e_dosattrib "$c/$rel")" = 0x0 ] || e2e_fail "source '$rel' is not marked"
done
[ -e "$a/SYS" ] && e2e_fail "a backed-up directory was copied"
grep -qP '^copied\tDOCS/2023/Minutes of May.txt\t13$' "$a/gpbackup.log" || e2e_fail "no record line"

e2e_keys Space
e2e_wait_for '5 = Back Up All Changed Files - Whole Tree'
e2e_keys Escape
e2e_wait_for 'Directory Tree'
e2e_wait_for '└ WORK'
e2e_highlighted DOCS && e2e_fail "DOCS is still highlighted"
e2e_highlighted WORK && e2e_fail "WORK is still highlighted"
e2e_keys q
e2e_wait_for 'gp-exit=0'

# The command line finds nothing left, then copies a change over its
# older back-up.
out=$("$gp" --backup "$c" "$a" </dev/null) || e2e_fail "gp --backup failed"
[ "$out" = '0 files copied (0 bytes) from 0 directories, 0 failed' ] || e2e_fail "second run: $out"
printf 'plan, changed\r\n' >"$c/WORK/PLAN.TXT"
out=$("$gp" --backup "$c" "$a" <&-) || e2e_fail "gp --backup with stdin closed failed"
[ "$out" = '1 files copied (15 bytes) from 1 directories, 0 failed' ] || e2e_fail "third run: $out"
cmp -s "$c/WORK/PLAN.TXT" "$a/WORK/PLAN.TXT" || e2e_fail "the change was not copied"

echo "whole tree e2e: ok"
