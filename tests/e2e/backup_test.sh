#!/usr/bin/env bash
# A typical back-up in tmux, drive C: and floppy A: on real directories: the
# changed directories are highlighted, RETURN lists a directory's changed
# files newest first, SPACE tags them, C and A list them for review, RETURN
# copies them. The copies are exact, keep their host names and their times
# to the nanosecond, and carry the archive bit while the sources lose it;
# the files stay listed with a dot. Back on the tree the directory is no
# longer highlighted, and opened again it lists none of them.
# Usage: backup_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

c=$E2E_TMP/c
a=$E2E_TMP/a
mkdir -p "$c/DOCS" "$c/SYS" "$c/WORK" "$a"
printf 'quarterly report\r\n' >"$c/DOCS/REPORT.TXT"
printf 'notes with a long name\r\n' >"$c/DOCS/My notes.txt"
printf 'backed up last week\r\n' >"$c/DOCS/OLD.TXT"
printf 'plan\r\n' >"$c/WORK/PLAN.TXT"
printf 'files=20\r\n' >"$c/SYS/CONFIG.SYS"
# Backed-up files: the stored archive bit is clear (the text "0x0" and a NUL).
for f in "$c/DOCS/OLD.TXT" "$c/SYS/CONFIG.SYS"; do
  setfattr -n user.DOSATTRIB -v 0x30783000 "$f" || e2e_fail "setfattr is needed (package attr)"
done
touch -d '2023-11-14 22:13:21.123456789' "$c/DOCS/REPORT.TXT"
touch -d '2023-11-15 08:30:41.987654321' "$c/DOCS/My notes.txt"
touch -d '2023-11-01 12:00:00' "$c/DOCS/OLD.TXT"

e2e_start_gp backup "$c" GP_DRIVE_C="$c" GP_DRIVE_A="$a"
e2e_wait_for '└ WORK'
e2e_highlighted DOCS || e2e_fail "DOCS is not highlighted"
e2e_highlighted WORK || e2e_fail "WORK is not highlighted"
e2e_highlighted SYS && e2e_fail "SYS, with nothing changed, is highlighted"

# The cursor visits the highlighted directories only.
e2e_keys Down
e2e_wait_for 'PATH >> C:\DOCS\'
e2e_keys Enter
e2e_wait_for 'File Name'
e2e_wait_for 'REPORT  .TXT'
# Newest first; the long name shows as its alias; OLD.TXT is backed up.
[[ "$(e2e_row 5)" == *'║ MYNOT~'*'.TXT║         24║  11-15-23║     8:30a' ]] ||
  e2e_fail "first row is not the newest file"
[[ "$(e2e_row 6)" == *'║ REPORT  .TXT║         18║  11-14-23║    10:13p' ]] ||
  e2e_fail "second row is not REPORT.TXT"
e2e_capture | grep -qF 'OLD' && e2e_fail "a backed-up file is listed"

e2e_keys Space Space
e2e_wait_for '║   2║  Tagged  ║          42║'
e2e_copy_to a
e2e_wait_for 'Copying this file ===>'
[ "$(e2e_row 1)" = ' Copying From : C:\DOCS\' ] || e2e_fail "no source on the batch screen"
[ "$(e2e_row 2)" = '           To : A:\' ] || e2e_fail "no destination on the batch screen"
[ "$(e2e_row 4)" = '                      Press RETURN to start, ESC to quit' ] ||
  e2e_fail "no review prompt"
[[ "$(e2e_row 6)" == '  Copying this file ===>   MYNOT~'*'.TXT  My notes.txt' ]] ||
  e2e_fail "first name not listed with its host name"
[ "$(e2e_row 7)" = '                           REPORT.TXT' ] || e2e_fail "second name not listed"
[ -z "$(ls -A "$a")" ] || e2e_fail "something was copied before RETURN"

e2e_keys Enter
e2e_wait_for '║∙REPORT  .TXT║'
[[ "$(e2e_row 5)" == *'║∙MYNOT~'* ]] || e2e_fail "the first copy has no dot"
e2e_wait_for '║   0║  Tagged  ║           0║'
e2e_wait_for '║   2║  Files   ║          42║'

# On disk: exact copies with the host names, the times to the nanosecond,
# the archive bit on the copies and off on the sources.
for name in 'REPORT.TXT' 'My notes.txt'; do
  [ -f "$a/$name" ] || e2e_fail "A: has no '$name'"
  cmp -s "$c/DOCS/$name" "$a/$name" || e2e_fail "'$name' differs from its source"
  [ "$(stat -c %y "$a/$name")" = "$(stat -c %y "$c/DOCS/$name")" ] ||
    e2e_fail "'$name' has time $(stat -c %y "$a/$name")"
  [ "$(e2e_dosattrib "$a/$name")" = 0x20 ] || e2e_fail "copy '$name' has $(e2e_dosattrib "$a/$name")"
  [ "$(e2e_dosattrib "$c/DOCS/$name")" = 0x0 ] ||
    e2e_fail "source '$name' has $(e2e_dosattrib "$c/DOCS/$name")"
done
[ "$(stat -c %y "$a/REPORT.TXT")" = '2023-11-14 22:13:21.123456789 +0000' ] ||
  e2e_fail "REPORT.TXT lost its time"
[ "$(ls -A "$a" | wc -l)" = 2 ] || e2e_fail "A: holds more than the two copies"
[ "$(e2e_dosattrib "$c/WORK/PLAN.TXT")" = "" ] || e2e_fail "WORK/PLAN.TXT was touched"

# Back to the tree: DOCS has nothing left to back up.
e2e_keys Escape
e2e_wait_for 'Directory Tree'
e2e_wait_for '└ WORK'
e2e_highlighted DOCS && e2e_fail "DOCS is still highlighted"
e2e_highlighted WORK || e2e_fail "WORK is no longer highlighted"

# Opened again, the copied files are gone from the list.
e2e_keys Enter
e2e_wait_for 'File Name'
e2e_wait_for '║   0║  Files   ║           0║'
e2e_capture | grep -qE 'REPORT|MYNOT' && e2e_fail "a copied file is still listed"
[ "$(e2e_row 1)" = '  PATH >> C:\DOCS\' ] || e2e_fail "not the DOCS directory"

e2e_keys Escape
e2e_wait_for 'Directory Tree'
e2e_keys q
e2e_wait_for 'gp-exit=0'

echo "backup e2e: ok"
