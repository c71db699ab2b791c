# Helpers for the end-to-end tests: a private tmux server per test, an
# 80 x 25 pane without a status line, keys in, screen out; the scripts that
# need no terminal use only its E2E_TMP and e2e_fail. Source it, then:
#
#   e2e_start NAME DIR [VAR=value ...]   # a shell in DIR with the variables set
#   e2e_start_gp NAME DIR [VAR=v ...]  # the same, then gp in it, up to its tree
#   e2e_stop                             # ends the tmux server (e2e_start does too)
#   e2e_run 'command'                    # type a command line into that shell
#   e2e_run_gp [COMMAND]                 # gp, COMMAND first (clear, for a restart)
#   e2e_copy_to LETTER                   # C on the file list, then the drive
#   e2e_keys Escape Up M-3               # tmux send-keys key names
#   e2e_text 'abc'                       # literal text, as typed
#   e2e_wait_for 'text' [seconds]        # until the pane shows it (fails after)
#   e2e_wait_gone 'text' [seconds]       # until the pane no longer shows it
#   e2e_wait_row N 'text' [seconds]      # until row N (1-based) is exactly text
#   e2e_until SECONDS COMMAND [ARG ...]  # until COMMAND succeeds; 1 at the deadline
#   e2e_nap SECONDS                      # a pause without a fork
#   e2e_running PID                      # whether the process runs (a zombie does not)
#   e2e_capture [-e]                     # the pane, -e with colour escapes
#   e2e_row N                            # row N (1-based) of the pane
#   e2e_highlighted 'text'               # whether text stands in the highlight
#   e2e_dosattrib FILE                   # the stored DOS attributes ("0x20")
#   e2e_format '#{cursor_flag}'          # a tmux format of the pane
#   e2e_fail 'why'                       # report, show the pane, exit 1
#   e2e_skip 'why'                       # cannot run here: exit 77, Skipped in ctest
#
# gp is the program the test runs (its first argument, as a full path):
# e2e_run_gp runs "$gp" and echoes its exit code after it as gp-exit=N.
#
# Every wait is a poll against a deadline of real time, never a fixed
# pause, so that the tests may run side by side on a busy machine.
#
# Everything a test leaves lives in E2E_TMP, the tmux server's socket too
# (tmux -S, not tmux's shared socket directory). Cleanup ends the server,
# unmounts whatever the test mounted below E2E_TMP and removes it: on exit,
# on e2e_fail and on SIGHUP, SIGINT or SIGTERM. SIGKILL (ctest's time-out)
# runs no trap, so a guard outside the test's process tree does the same
# once the test's shell is gone.

set -u

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/gp-e2e-XXXXXX")
E2E_SOCKET=$E2E_TMP/tmux.sock
E2E_SERVER=""  # the pid of the test's tmux server while it may be running

# A read that times out on a pipe nobody writes to: a pause that forks no
# sleep, fine enough for loops that follow a copy under way.
exec {E2E_NAP}<> <(:)
e2e_nap() { read -r -t "$1" -u "$E2E_NAP" _ || true; }

e2e_tmux() { tmux -S "$E2E_SOCKET" "$@"; }

# A zombie has ended: its new parent may be slow to reap it.
e2e_running() {
  local stat
  read -r stat <"/proc/$1/stat" 2>/dev/null || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}
e2e_ended() { ! e2e_running "$1"; }

# Returns once the server is gone: a server that is still going down would
# answer the next start on the same socket, and then end.
e2e_stop() {
  if [ -n "$E2E_SERVER" ]; then
    e2e_tmux kill-server >/dev/null 2>&1 || true
    e2e_until 10 e2e_ended "$E2E_SERVER" || echo "the tmux server $E2E_SERVER did not end" >&2
    E2E_SERVER=""
  fi
}

# The server first (a shell of its pane may stand in a mount), then the
# mounts below E2E_TMP, deepest first, then the directory, never crossing
# into a mount that would not go.
e2e_cleanup() {
  e2e_stop
  [ -d "$E2E_TMP" ] || return 0
  local mount
  while IFS= read -r mount; do
    fusermount -u "$mount" >/dev/null 2>&1 || umount -l "$mount" >/dev/null 2>&1 || true
  done < <(awk -v below="$E2E_TMP/" 'index($2, below) == 1 { print $2 }' /proc/self/mounts | sort -r)
  rm -rf --one-file-system "$E2E_TMP"
}
trap e2e_cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

e2e_start() {
  local name=$1 dir=$2
  shift 2
  e2e_stop
  printf 'set -g status off\nset -g default-terminal xterm-256color\n' >"$E2E_TMP/tmux.conf"
  # The shell gets a plain prompt so that captured screens are predictable.
  local envs=(TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC "PS1=$ " "$@")
  e2e_tmux -f "$E2E_TMP/tmux.conf" new-session -d -s "$name" -x 80 -y 25 -c "$dir" \
    env "${envs[@]}" bash --norc --noprofile
  E2E_SERVER=$(e2e_format '#{pid}')
  [ -n "$E2E_SERVER" ] || e2e_fail "the tmux server did not start"
  e2e_tmux set-option -g status off >/dev/null
  local size
  size=$(e2e_format '#{pane_width}x#{pane_height}')
  [ "$size" = "80x25" ] || e2e_fail "pane is $size, not 80x25"
}

e2e_run() { e2e_tmux send-keys -l -- "$1"; e2e_tmux send-keys Enter; }

# A restart clears the pane first, so that the last run's gp-exit is gone.
e2e_run_gp() { e2e_run "${1:+$1; }'$gp'; echo \"gp-exit=\$?\""; }

e2e_start_gp() {
  e2e_start "$@"
  e2e_run_gp
  e2e_wait_for 'Directory Tree'
}

e2e_keys() { e2e_tmux send-keys "$@"; }

e2e_copy_to() {
  e2e_keys c
  e2e_wait_for 'Enter Letter of Drive to Copy to (ESC to abort):'
  e2e_keys "$1"
}

e2e_text() { e2e_tmux send-keys -l -- "$1"; }

e2e_capture() { e2e_tmux capture-pane -p "$@"; }

e2e_format() { e2e_tmux display-message -p "$1"; }

e2e_row() { e2e_capture | sed -n "${1}p"; }

# The highlight is black on grey.
e2e_highlighted() { e2e_capture -e | grep -qF $'\e[47m'"$1"; }

e2e_dosattrib() { getfattr --only-values -n user.DOSATTRIB "$1" 2>/dev/null | tr -d '\0'; }

# The first look is at once; the pauses between looks grow from 5 to 50 ms,
# so that a screen that is drawn at once is seen at once, and a long wait
# costs the machine little.
e2e_until() {
  # Microseconds of the real-time clock, whatever the locale's decimal sign.
  local deadline=$((${EPOCHREALTIME/[.,]/} + $1 * 1000000)) nap=0.005
  shift
  until "$@"; do
    ((${EPOCHREALTIME/[.,]/} < deadline)) || return 1
    e2e_nap "$nap"
    case $nap in
      0.005) nap=0.01 ;;
      0.01) nap=0.02 ;;
      *) nap=0.05 ;;
    esac
  done
}

e2e_shows() { [[ "$(e2e_capture)" == *"$1"* ]]; }
e2e_hides() { ! e2e_shows "$1"; }
e2e_row_is() { [ "$(e2e_row "$1")" = "$2" ]; }

e2e_wait_for() { e2e_until "${2:-15}" e2e_shows "$1" || e2e_fail "timed out waiting for: $1"; }
e2e_wait_gone() { e2e_until "${2:-15}" e2e_hides "$1" || e2e_fail "still shown: $1"; }
e2e_wait_row() {
  e2e_until "${3:-15}" e2e_row_is "$1" "$2" || e2e_fail "row $1 is '$(e2e_row "$1")', not '$2'"
}

# 77 is the skip status of automake's test driver; CMake gives it to ctest
# as SKIP_RETURN_CODE, so that a test that could not run is not counted as
# passed.
e2e_skip() {
  echo "SKIP: $*"
  exit 77
}

e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -n "$E2E_SERVER" ]; then
    echo "--- pane ---" >&2
    e2e_capture >&2 || true
    echo "------------" >&2
  fi
  exit 1
}

# ctest kills the test's process tree; the guard has left it (its parent
# ends at once) and waits for the shell to go. tail polls the shell once a
# second, which holds up nothing: after an orderly end there is nothing
# left to do.
(
  (
    trap '' HUP INT TERM
    tail --pid=$$ -f /dev/null
    # Only once the shell is gone: a tail that could not wait must not
    # clear away a test still running.
    kill -0 $$ 2>/dev/null && exit
    E2E_SERVER=$(e2e_format '#{pid}' 2>/dev/null)
    e2e_cleanup
  ) </dev/null >/dev/null 2>&1 &
)
