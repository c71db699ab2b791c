# Helpers for the end-to-end tests: a private tmux server per test (its own
# socket, so parallel runs never meet), an 80 x 25 pane without a status
# line, keys in, screen out; the scripts that need no terminal use only its
# E2E_TMP and e2e_fail. Source it, then:
#
#   e2e_start NAME DIR [VAR=value ...]   # a shell in DIR with the variables set
#   e2e_start_gp NAME DIR [VAR=v ...]  # the same, then gp in it, up to its tree
#   e2e_run 'command'                    # type a command line into that shell
#   e2e_run_gp [COMMAND]                 # gp, COMMAND first (clear, for a restart)
#   e2e_copy_to LETTER                   # C on the file list, then the drive
#   e2e_keys Escape Up M-3               # tmux send-keys key names
#   e2e_text 'abc'                       # literal text, as typed
#   e2e_wait_for 'text' [seconds]        # until the pane shows it (fails after)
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
# Cleanup (the tmux server and the temporary directory E2E_TMP) runs on exit.

set -u

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/gp-e2e-XXXXXX")
E2E_SOCKET=""

e2e_cleanup() {
  if [ -n "$E2E_SOCKET" ]; then
    tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  fi
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_tmux() { tmux -L "$E2E_SOCKET" "$@"; }

e2e_start() {
  local name=$1 dir=$2
  shift 2
  E2E_SOCKET="gp-e2e-$name-$$-$RANDOM"
  printf 'set -g status off\nset -g default-terminal xterm-256color\n' >"$E2E_TMP/tmux.conf"
  # The shell gets a plain prompt so that captured screens are predictable.
  local envs=(TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC "PS1=$ " "$@")
  tmux -L "$E2E_SOCKET" -f "$E2E_TMP/tmux.conf" new-session -d -x 80 -y 25 -c "$dir" \
    env "${envs[@]}" bash --norc --noprofile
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

e2e_wait_for() {
  local text=$1 seconds=${2:-10} i
  for ((i = 0; i < seconds * 20; i++)); do
    if e2e_capture | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "timed out waiting for: $text"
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
  if [ -n "$E2E_SOCKET" ]; then
    echo "--- pane ---" >&2
    e2e_capture >&2 || true
    echo "------------" >&2
  fi
  exit 1
}
