#!/usr/bin/env bash
# gp on terminals other than the usual one, in tmux: an 8-colour terminal
# gets colours, keys typed while the request to enlarge the terminal hides the
# screen are dropped, the request fits a narrow terminal and stands alone on
# it, vt100's delays are padding, NO_COLOR and a non-UTF-8 locale are
# honoured and a terminal that cannot place the cursor is refused.
# Usage: terminals_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

drive=$E2E_TMP/drive
mkdir -p "$drive/SRC" "$drive/WORK"
printf 'int x;\r\n' >"$drive/SRC/NEW.C"
printf 'notes\r\n' >"$drive/WORK/NOTES.TXT"

e2e_start terminals "$drive"
e2e_run "g='$gp'"
e2e_run 'clear; echo ready'
e2e_wait_for 'ready'

# TERM=xterm has 8 colours and 64 pairs: the tree comes in colour, light cyan
# (bold cyan) on blue for the heading.
e2e_run 'TERM=xterm $g; echo "gp-exit=$?"'
e2e_wait_for 'Directory Tree'
row1=$(e2e_capture -e | sed -n 1p)
grep -q $'\e\\[44m' <<<"$row1" || e2e_fail "no blue background: $(cat -v <<<"$row1")"
grep -q $'\e\\[1m\e\\[36m' <<<"$row1" || e2e_fail "no bold cyan heading: $(cat -v <<<"$row1")"

# 80 x 24: the request to enlarge; RETURN (open the directory), e, RETURN
# (erase) and F1 typed under it change nothing.
e2e_tmux resize-window -x 80 -y 24
e2e_wait_for 'Please enlarge the terminal to 80 x 25 (it is 80 x 24).'
e2e_keys Enter e Enter F1
e2e_tmux resize-window -x 40 -y 25
e2e_wait_for 'Please enlarge the terminal to 80 x 25.'
[ "$(e2e_capture | sed -n 1p)" = 'Please enlarge the terminal to 80 x 25.' ] ||
  e2e_fail "notice at 40 columns: $(e2e_capture | sed -n 1p)"
e2e_tmux resize-window -x 80 -y 25
e2e_wait_for 'Directory Tree'
# A key typed now acts; it comes after everything typed before.
e2e_keys Down
e2e_wait_for 'PATH >> C:\SRC\'
screen=$(e2e_capture)
grep -qF 'Archive Files Only (ON)' <<<"$screen" || e2e_fail "F1 under the notice was acted on"
grep -qF 'SPACE BAR' <<<"$screen" && e2e_fail "RETURN under the notice opened the directory"
[ -f "$drive/SRC/NEW.C" ] && [ -f "$drive/WORK/NOTES.TXT" ] || e2e_fail "a file is gone"
e2e_keys q
e2e_wait_for 'gp-exit=0'

# A terminal whose description has delays ($<5> on cup, $<2> on sgr0, bold
# and rev): they are padding, never text on the screen.
e2e_run 'clear; TERM=vt100 $g; echo "gp-exit=$?"'
e2e_wait_for 'Directory Tree'
e2e_wait_for 'Q=Quit'
screen=$(e2e_capture)
grep -qF '$<' <<<"$screen" && e2e_fail "padding shown as text on vt100"
[ "$(sed -n 1p <<<"$screen")" = 'Directory Tree               F1=Access Directories with Archive Files Only (ON)' ] ||
  e2e_fail "title row on vt100: $(sed -n 1p <<<"$screen")"
grep -qF '  C:(ROOT) ┬ SRC' <<<"$screen" || e2e_fail "tree on vt100"
[ "$(sed -n 25p <<<"$screen" | sed 's/ *$//')" = ' RETURN to select directory      R=Remove Directory   F3=Change Drive    Q=Quit' ] ||
  e2e_fail "legend on vt100: $(sed -n 25p <<<"$screen")"
e2e_keys q
e2e_wait_for 'gp-exit=0'

# Shrinking the terminal leaves only the request on it, also where curses
# clears by writing blanks (no bce, as tmux's own description); growing
# back redraws the whole screen as it was.
e2e_run 'clear; TERM=tmux-256color $g; echo "gp-exit=$?"'
e2e_wait_for 'Directory Tree'
e2e_keys Enter
e2e_wait_for 'SPACE BAR - Tag'
before=$(e2e_capture -e)
e2e_tmux resize-window -x 70 -y 22
e2e_wait_for 'Please enlarge the terminal to 80 x 25 (it is 70 x 22).'
shrunk=$(e2e_capture)
[ "$(sed -n 1p <<<"$shrunk")" = 'Please enlarge the terminal to 80 x 25 (it is 70 x 22).' ] ||
  e2e_fail "beside the request: $(sed -n 1p <<<"$shrunk")"
[ -z "$(sed -n '2,$p' <<<"$shrunk" | tr -d ' \n')" ] || e2e_fail "stray cells under the request"
e2e_tmux resize-window -x 80 -y 25
e2e_wait_for 'SPACE BAR - Tag'
[ "$(e2e_capture -e)" = "$before" ] || e2e_fail "the screen grown back differs:
$(diff <(cat -v <<<"$before") <(e2e_capture -e | cat -v))"
e2e_keys q
e2e_wait_for 'gp-exit=0'

# NO_COLOR: monochrome, so no colour at all even on a 256-colour terminal.
e2e_run 'clear; NO_COLOR=1 $g; echo "gp-exit=$?"'
e2e_wait_for 'Directory Tree'
e2e_capture -e | grep -q $'\e\\[[0-9;]*\\(3[0-7]\\|4[0-7]\\|9[0-7]\\)m' &&
  e2e_fail "colours despite NO_COLOR: $(e2e_capture -e | head -3 | cat -v)"
e2e_keys q
e2e_wait_for 'gp-exit=0'

# A locale that is not UTF-8: ASCII stand-ins for the box characters.
e2e_run 'clear; LC_ALL=C LANG=C $g; echo "gp-exit=$?"'
e2e_wait_for 'Directory Tree'
[ "$(e2e_capture | sed -n 3p)" = "$(printf -- '-%.0s' $(seq 80))" ] ||
  e2e_fail "rule in the C locale: $(e2e_capture | sed -n 3p)"
grep -qF '  C:(ROOT) + SRC' <<<"$(e2e_capture)" || e2e_fail "tree in the C locale"
e2e_keys q
e2e_wait_for 'gp-exit=0'

# A terminal that cannot place the cursor: one line, exit 1, nothing drawn.
e2e_run 'clear; TERM=dumb ASAN_OPTIONS=detect_leaks=0 $g; echo "dumb-exit=$?"'
# The typed line shows "dumb-exit=$?": only the output has a digit there.
e2e_wait_for 'dumb-exit=1'
e2e_capture | grep -qF "gp: the terminal 'dumb' cannot place the cursor" || e2e_fail "no refusal"
e2e_capture | grep -qF 'Directory Tree' && e2e_fail "drew on a dumb terminal"
echo "terminals e2e: ok"
