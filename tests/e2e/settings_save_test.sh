#!/usr/bin/env bash
# The settings file at the end of a run on a real terminal. A purge of the
# start drive's root with a pattern that names gpprms.dat erases it like any
# other file, and Q still leaves the whole record there, with that pattern.
# A save the disk refuses (gp run as nobody in a directory that stopped
# letting it write) is told on the terminal the program gives back, and the
# exit status is 3. The second part needs root and setpriv: without them the
# test reports itself skipped once the first part has passed.
# Usage: settings_save_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

c=$E2E_TMP/c
mkdir -p "$c/WORK"
printf 'keep\r\n' >"$c/WORK/PLAN.TXT"

# --- a purge that takes the settings file ---------------------------------------
e2e_start_gp purge "$c" GP_DRIVE_C="$c" ESCDELAY=25
e2e_keys m
e2e_wait_for 'M  A  I  N     M  E  N  U'
e2e_keys 1
e2e_wait_for 'ENTER/EDIT Delete File Spec''ifications'
e2e_text '*.dat'
e2e_wait_for '*.DAT'
e2e_keys Escape
e2e_wait_for '1 = Enter Global Delete Specification'
e2e_keys Escape
e2e_wait_for 'Directory Tree'
e2e_wait_for 'PATH >> C:\'
e2e_keys Enter
e2e_wait_for 'File Name'
e2e_keys x
e2e_wait_for 'Erasing this file'
e2e_capture | grep -qF 'GPPRMS.DAT' || e2e_fail "the settings file is not up for erasing"
e2e_keys Enter
e2e_wait_for 'File Name'
e2e_until 5 test ! -e "$c/gpprms.dat" || e2e_fail "the purge did not erase gpprms.dat"
e2e_keys q
e2e_wait_for 'gp-exit=0'
size=$(stat -c %s "$c/gpprms.dat" 2>/dev/null) || e2e_fail "no gpprms.dat after the end"
[ "$size" = 108 ] || e2e_fail "gpprms.dat is $size bytes, not 108"
pattern=$(dd if="$c/gpprms.dat" bs=1 count=15 2>/dev/null)
[ "$pattern" = '*.DAT          ' ] || e2e_fail "pattern 1 is '$pattern'"
leftover=$(find "$c" -maxdepth 1 -name '.gpprms*')
[ -z "$leftover" ] || e2e_fail "a temporary was left: $leftover"

# --- a save the disk refuses ----------------------------------------------------
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
  e2e_skip "settings save e2e: the refused save needs root and setpriv"
fi
chmod 755 "$E2E_TMP"
d=$E2E_TMP/locked
mkdir -p "$d/WORK"
printf 'notes\r\n' >"$d/WORK/NOTES.TXT"
chmod 777 "$d"
e2e_start refused "$d" GP_DRIVE_C="$d"
e2e_run "setpriv --reuid=nobody --regid=nogroup --clear-groups '$gp'; echo \"gp-exit=\$?\""
e2e_wait_for 'Directory Tree'
[ -e "$d/gpprms.dat" ] || e2e_fail "the start made no gpprms.dat"
# The directory is root's: nobody may no longer make the temporary in it.
chmod 755 "$d"
e2e_keys q
e2e_wait_for 'gp-exit=3'
screen=$(e2e_capture -J)  # the line is longer than the pane is wide
grep -q '^gp: the settings were not saved in C:\\gpprms.dat: .*Permission denied' <<<"$screen" ||
  e2e_fail "no line on the terminal saying that the settings were not saved"
grep -qF 'Directory Tree' <<<"$screen" && e2e_fail "the tree stayed on the terminal"
[ "$(e2e_format '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen"
[ "$(stat -c %s "$d/gpprms.dat")" = 0 ] || e2e_fail "gpprms.dat changed though the save failed"
leftover=$(find "$d" -maxdepth 1 -name '.gpprms*')
[ -z "$leftover" ] || e2e_fail "a temporary was left: $leftover"
echo "settings save e2e: ok"
