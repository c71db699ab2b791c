# The directory screen on a real terminal: from the tree, RETURN opens the
# directory's changed files newest first; SPACE tags, F4 shows every file,
# ESC goes back to the tree and q ends the program.
# Arguments: the gp binary and the build directory.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

gp=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$gp" ] || e2e_fail "no $gp"

drive="$E2E_TMP/c"
mkdir -p "$drive/DATA"
printf 'newest\r\n' >"$drive/DATA/NEW.TXT"
printf 'older\r\n' >"$drive/DATA/OLD.TXT"
printf 'saved\r\n' >"$drive/DATA/SAVED.TXT"
touch -d '2001-07-04 13:07:00' "$drive/DATA/NEW.TXT"
touch -d '1989-12-05 12:00:00' "$drive/DATA/OLD.TXT"
touch -d '1995-01-01 00:05:00' "$drive/DATA/SAVED.TXT"
# SAVED.TXT was backed up: its stored archive bit is clear.
setfattr -n user.DOSATTRIB -v '0x0' "$drive/DATA/SAVED.TXT" 2>/dev/null ||
  python3 -c 'import os,sys; os.setxattr(sys.argv[1], "user.DOSATTRIB", b"0x0\0")' \
    "$drive/DATA/SAVED.TXT" || e2e_fail "no user extended attributes in $E2E_TMP"

e2e_start_gp directory "$drive/DATA" "GP_DRIVE_C=$drive" ESCDELAY=25
e2e_wait_for 'PATH >> C:\DATA\'

row() { sed -n "${1}p" <<<"$screen"; }
expect_row() {  # row number, expected text (trailing blanks ignored)
  local got
  got=$(row "$1" | sed 's/ *$//')
  [ "$got" = "$2" ] || e2e_fail "row $1: '$got', expected '$2'"
}

e2e_keys Enter
e2e_wait_for 'Archive Only(ON)'
screen=$(e2e_capture)
expect_row 1 '  PATH >> C:\DATA\'
expect_row 3 ' Count            Total Size    ║  File Name  ║    Size   ║   Date   ║   Time'
expect_row 5 '║   2║  Files   ║          15║  ║ NEW     .TXT║          8║   7- 4- 1║     1: 7p'
expect_row 6 '╚════╝          ╚════════════╝  ║ OLD     .TXT║          7║  12- 5-89║    12: 0a'
expect_row 7 '                                ║             ║           ║          ║'
expect_row 9 '║   0║  Tagged  ║           0║  ║             ║           ║          ║'

e2e_keys Space
e2e_wait_for '║   1║  Tagged  ║           8║'
screen=$(e2e_capture)
expect_row 5 '║   2║  Files   ║          15║  ║►NEW     .TXT║          8║   7- 4- 1║     1: 7p'

e2e_keys F4
e2e_wait_for 'Archive Only(OFF)'
screen=$(e2e_capture)
expect_row 5 '║   3║  Files   ║          22║  ║ NEW     .TXT║          8║   7- 4- 1║     1: 7p'
expect_row 6 '╚════╝          ╚════════════╝  ║ SAVED   .TXT║          7║   1- 1-95║     0: 5a'
expect_row 7 '                                ║ OLD     .TXT║          7║  12- 5-89║    12: 0a'
expect_row 9 '║   0║  Tagged  ║           0║  ║             ║           ║          ║'

e2e_keys Escape
e2e_wait_for 'Directory Tree'
screen=$(e2e_capture)
grep -q 'Archive Only(' <<<"$screen" && e2e_fail "the directory legend is still shown"

e2e_keys q
e2e_wait_for 'gp-exit=0'
exit 0
