#!/usr/bin/env bash
# The directory screen's dialogs on a real terminal: V on a file full of
# terminal control sequences shows them as glyphs and leaves the pane (and
# its title) alone; F8 with Ctrl-R brings back the alias of a long name and
# renames nothing, and a typed name replaces the long one; F5 sets read-only
# and archive, as getfattr and the mode bits show.
# Usage: dialogs_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

c=$E2E_TMP/c
mkdir -p "$c/DATA"
printf 'before\r\n\e[2J\e]0;pwned\a\e[31mafter\r\n' >"$c/DATA/NASTY.TXT"
printf 'dear bank\r\n' >"$c/DATA/Letter to the bank.txt"
printf 'plain\r\n' >"$c/DATA/PLAIN.TXT"
touch -d '2024-03-03 10:00' "$c/DATA/NASTY.TXT"
touch -d '2024-03-02 10:00' "$c/DATA/Letter to the bank.txt"
touch -d '2024-03-01 10:00' "$c/DATA/PLAIN.TXT"
setfattr -n user.gp-probe -v 1 "$c/DATA/PLAIN.TXT" 2>/dev/null ||
  e2e_fail "no user extended attributes in $E2E_TMP (or no setfattr)"
setfattr -x user.gp-probe "$c/DATA/PLAIN.TXT"

row() { e2e_capture | sed -n "${1}p" | sed 's/ *$//'; }
expect_row() {  # row number, expected text (trailing blanks ignored)
  local got
  got=$(row "$1")
  [ "$got" = "$2" ] || e2e_fail "row $1: '$got', expected '$2'"
}

e2e_start dialogs "$c/DATA" GP_DRIVE_C="$c" ESCDELAY=25
title=$(e2e_format '#{pane_title}')
e2e_run_gp
e2e_wait_for 'Directory Tree'
e2e_keys Enter
e2e_wait_for 'Archive Only(ON)'

# V: every byte a glyph in the cell screen, nothing sent to the terminal.
e2e_keys v
e2e_wait_for 'End of File has been reached.'
expect_row 1 '  PATH >> C:\DATA\NASTY.TXT'
expect_row 3 'before'
expect_row 4 '←[2J←]0;pwned←[31mafter'
[ "$(e2e_format '#{pane_title}')" = "$title" ] || e2e_fail "the file set the pane's title"
e2e_keys Escape
e2e_wait_for 'F4/A=Archive Only(ON)'
expect_row 1 '  PATH >> C:\DATA\'

# F8 on the long name: Ctrl-R brings back its alias; RETURN renames nothing.
e2e_keys Down F8
e2e_wait_for 'RENAME FILE'
alias=$(row 16 | sed 's/.*Rename: \([^ ║]*\).*/\1/')
[[ "$alias" == LETTE~*.TXT ]] || e2e_fail "not an alias: '$alias'"
e2e_keys C-r
e2e_wait_for "To: $alias"
e2e_keys Enter
e2e_wait_gone 'RENAME FILE'
[ -e "$c/DATA/Letter to the bank.txt" ] || e2e_fail "Ctrl-R and RETURN renamed the long name"
# A name typed replaces the long host name.
e2e_keys F8
e2e_wait_for 'RENAME FILE'
e2e_text 'letter.txt'
e2e_keys Enter
e2e_wait_for 'LETTER  .TXT'
[ -e "$c/DATA/LETTER.TXT" ] && [ ! -e "$c/DATA/Letter to the bank.txt" ] ||
  e2e_fail "LETTER.TXT did not replace the long name: $(ls "$c/DATA")"

# F5 on PLAIN.TXT: CHANGE ATTRIBUTE, R/O on (ARC stays on), RETURN twice.
e2e_keys Down F5
e2e_wait_for 'FILE DISPLAY'
e2e_keys c
e2e_wait_for 'CHANGE ATTRIBUTE'
e2e_keys Left F1
e2e_wait_for 'YES  NO  NO YES'
e2e_keys Enter
e2e_wait_for 'New Attribute :  ARC=On   SYS=Off  HID=Off  R/O=On'
e2e_keys Enter
e2e_wait_for 'FILE DISPLAY'
value=$(getfattr --only-values -n user.DOSATTRIB "$c/DATA/PLAIN.TXT" 2>/dev/null | tr -d '\0')
[ "$value" = "0x21" ] || e2e_fail "user.DOSATTRIB is '$value', not 0x21"
[ -z "$(find "$c/DATA/PLAIN.TXT" -perm /222)" ] || e2e_fail "PLAIN.TXT is still writable"
e2e_keys Escape
e2e_wait_gone 'FILE DISPLAY'

e2e_keys q
e2e_wait_for 'gp-exit=0'
exit 0
