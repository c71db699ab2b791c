#!/usr/bin/env bash
# Help on a real terminal: H on the tree pages the tree help and q goes back
# to the tree, with the hardware cursor on the selected directory; H on the
# directory screen pages its ten screens; M, H opens the topic menu, whose
# licence closes on any key and whose menu explanations page.
# Usage: help_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

c=$E2E_TMP/c
mkdir -p "$c/DOCS"
printf 'changed\r\n' >"$c/DOCS/NOTE.TXT"

e2e_start_gp help "$c" GP_DRIVE_C="$c" ESCDELAY=25
e2e_keys Down
e2e_wait_for 'PATH >> C:\DOCS\'
cursor=$(e2e_format '#{cursor_flag} #{cursor_x},#{cursor_y}')

e2e_keys h
e2e_wait_for 'Screen 1 of 3'
e2e_wait_for 'H  E  L  P'
e2e_keys End
e2e_wait_for 'Screen 3 of 3'
e2e_keys q
e2e_wait_for 'Directory Tree'
e2e_wait_for 'PATH >> C:\DOCS\'
[ "$(e2e_format '#{cursor_flag} #{cursor_x},#{cursor_y}')" = "$cursor" ] ||
  e2e_fail "after help the cursor is '$(e2e_format '#{cursor_flag} #{cursor_x},#{cursor_y}')', not '$cursor'"

e2e_keys Enter
e2e_wait_for 'File Name'
e2e_keys h
e2e_wait_for 'Screen 1 of 10'
e2e_keys End
e2e_wait_for 'Screen 10 of 10'
e2e_keys Home
e2e_wait_for 'Screen 1 of 10'
e2e_keys Escape
e2e_wait_for 'File Name'
e2e_wait_for 'NOTE    .TXT'

e2e_keys m
e2e_wait_for 'M  A  I  N     M  E  N  U'
e2e_keys h
e2e_wait_for '1 = GleamyPolish Licence Agreement'
e2e_keys 1
e2e_wait_for 'GLEAMYPOLISH LICENCE (MIT) - Screen 1 of 1'
e2e_wait_for 'Copyright (c) 2026 The GleamyPolish authors'
e2e_wait_for 'Press any key to Return to Main Menu'
e2e_keys x
e2e_wait_for '5 = Explanation of Menu Items'
e2e_capture | grep -qF 'LICENCE (MIT)' && e2e_fail "the licence is still shown"
e2e_keys 5
e2e_wait_for '(Screen 1 of 4)'
e2e_keys PageDown PageDown
e2e_wait_for '(Screen 3 of 4)'
e2e_keys Escape
e2e_wait_for '5 = Explanation of Menu Items'
e2e_keys Escape
e2e_wait_for '1 = Enter Global Delete Specification'
[ "$(e2e_format '#{cursor_flag}')" = 0 ] || e2e_fail "the main menu shows the cursor after help"
e2e_keys Escape
e2e_wait_for 'File Name'
e2e_keys q
e2e_wait_for 'gp-exit=0'
exit 0
