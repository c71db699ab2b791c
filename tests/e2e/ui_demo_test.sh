# The screen toolkit on a real terminal: the demo program of the test suite
# in tmux, keys in, cells and colours out, and the terminal given back after
# a SIGTERM. Arguments: the gp binary (unused here) and the build directory.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

build=$(cd "$2" && pwd)
demo="$build/ui_demo"
[ -x "$demo" ] || e2e_fail "no $demo"

drive="$E2E_TMP/c"
mkdir -p "$drive"
pidfile="$E2E_TMP/demo.pid"

e2e_start ui_demo "$drive" "GP_DRIVE_C=$drive" "GP_DEMO_PIDFILE=$pidfile" ESCDELAY=25
e2e_run 'saved=$(stty -g); echo SHELL-BEFORE-DEMO'
e2e_wait_for SHELL-BEFORE-DEMO
e2e_run "'$demo'; echo DEMO-EXIT=\$?; [ \"\$(stty -g)\" = \"\$saved\" ] && echo TTY-RESTORED"

e2e_wait_for 'U  I     D  E  M  O'
[ "$(e2e_format '#{alternate_on}')" = 1 ] || e2e_fail "not on the alternate screen"
screen=$(e2e_capture)
row() { sed -n "${1}p" <<<"$screen"; }
[ "$(row 1)" = "                           U  I     D  E  M  O" ] || e2e_fail "title row: $(row 1)"
[ "$(row 2)" = "$(printf '─%.0s' $(seq 80))" ] || e2e_fail "rule row 2: $(row 2)"
[ "$(row 8)" = "                           2,147,483,647" ] || e2e_fail "grouped number: $(row 8)"
[ "$(row 25)" = "                                   ESC to exit" ] || e2e_fail "legend: $(row 25)"
grep -q "Last key: none" <<<"$screen" || e2e_fail "no key line"

# Colours: the title bar is black on light grey, the legend's ESC red on grey.
colours=$(e2e_capture -e)
title=$(sed -n 1p <<<"$colours")
grep -q $'\e\\[30m' <<<"$title" && grep -q $'\e\\[47m' <<<"$title" || \
  grep -q $'\e\\[30;47m' <<<"$title" || e2e_fail "title colours: $(cat -v <<<"$title")"
legend=$(sed -n 25p <<<"$colours")
grep -q '31' <<<"$legend" && grep -q '47' <<<"$legend" || e2e_fail "legend colours: $(cat -v <<<"$legend")"

# Keys: an arrow, a function key, Alt-3 for F3, and Backspace as 8.
e2e_keys Up
e2e_wait_for 'Last key: extended 72'
e2e_keys F10
e2e_wait_for 'Last key: extended 68'
e2e_keys M-3
e2e_wait_for 'Last key: extended 61'
e2e_keys BSpace
e2e_wait_for 'Last key: plain 8'
e2e_keys Home
e2e_wait_for 'Last key: extended 71'
e2e_keys C
e2e_wait_for 'Last key: plain 99'

# The line editor in the message box.
e2e_keys e
e2e_wait_for 'Enter Name of Directory to Create (ESC to abort):'
screen=$(e2e_capture)
[ "$(row 12)" = "          ╔$(printf '═%.0s' $(seq 58))╗" ] || e2e_fail "box top: $(row 12)"
e2e_text 'docs'
e2e_keys Home Insert
e2e_wait_for 'Insert'
e2e_keys x Enter
e2e_wait_for 'Field: [XDOCS          ]'

# A lone ESC ends the program in order: exit code 0, terminal restored.
e2e_keys Escape
e2e_wait_for 'DEMO-EXIT=0'
e2e_wait_for 'TTY-RESTORED'
[ "$(e2e_format '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen"

# Again, and this time SIGTERM while it waits for a key.
rm -f "$pidfile"
e2e_run 'clear; echo SHELL-AGAIN'
e2e_wait_for SHELL-AGAIN
e2e_run "'$demo'; echo DEMO-EXIT=\$?; [ \"\$(stty -g)\" = \"\$saved\" ] && echo TTY-RESTORED"
e2e_wait_for 'U  I     D  E  M  O'
e2e_until 5 test -s "$pidfile"
pid=$(cat "$pidfile")
e2e_keys Down
e2e_wait_for 'Last key: extended 80'

# Too small a terminal asks for room; the screen comes back from the buffer.
e2e_tmux resize-window -x 80 -y 24
e2e_wait_for 'Please enlarge the terminal to 80 x 25 (it is 80 x 24).'
e2e_tmux resize-window -x 80 -y 25
e2e_wait_for 'Last key: extended 80'
[ "$(e2e_capture | sed -n 25p)" = "                                   ESC to exit" ] || e2e_fail "legend after resize"
kill -TERM "$pid"
e2e_wait_for 'DEMO-EXIT=143'
e2e_wait_for 'TTY-RESTORED'
e2e_capture | grep -qF SHELL-AGAIN || e2e_fail "the shell's screen did not come back"
[ "$(e2e_format '#{alternate_on}')" = 0 ] || e2e_fail "still on the alternate screen after SIGTERM"
[ "$(e2e_format '#{cursor_flag}')" = 1 ] || e2e_fail "cursor left hidden after SIGTERM"
echo "ui_demo: ok"
