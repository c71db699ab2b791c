# Host names beside the DOS names on a real terminal, over a directory of
# look-alike long names: the tree's rule names the directory under the
# cursor, the directory screen the highlighted file as the cursor moves, and
# the viewer's path line the file it shows. A move between two 8.3 names
# sends the terminal the bytes it sends in a directory of 8.3 names only.
# Arguments: the gp binary and the build directory.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
export LC_ALL=C.UTF-8  # the rows are cut by characters

gp=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$gp" ] || e2e_fail "no $gp"

drive="$E2E_TMP/c"
dir="$drive/Manual pages"
plain="$drive/PLAIN"
# Newest first, one minute apart; the last three alike in both directories,
# row for row.
names=("libpng16-config.3.gz" "libpng16-dev.3.gz" "My quarterly report.txt" "résumé.txt"
  "PLAIN.TXT" "OTHER.TXT" "LAST.TXT")
plainNames=("ONE.GZ" "TWO.GZ" "THREE.TXT" "FOUR.TXT" "PLAIN.TXT" "OTHER.TXT" "LAST.TXT")
make_files() {
  local where=$1 minute=10 name
  shift
  mkdir -p "$where"
  for name in "$@"; do
    printf 'the text of %s\n' "$name" >"$where/$name"
    touch -d "2023-11-15 08:$minute:00" "$where/$name"
    minute=$((minute - 1))
  done
}
make_files "$dir" "${names[@]}"
make_files "$plain" "${plainNames[@]}"
touch -d "2023-11-15 09:00:00" "$dir" "$plain"

# What the program sends the terminal, as tmux reads it.
sent="$E2E_TMP/sent"
: >"$sent"
sent_size() { stat -c %s "$sent"; }
# Until the bytes sent have stayed the same for half a second.
sent_settled() {
  local last now same=0 n
  last=$(sent_size)
  for ((n = 0; n < 100 && same < 10; n++)); do
    sleep 0.05
    now=$(sent_size)
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
    last=$now
  done
  echo "$last"
}
# The bytes one Down sends.
down_bytes() {
  local before
  before=$(sent_settled)
  e2e_keys Down
  echo $(($(sent_settled) - before))
}

e2e_start_gp real_names "$dir" "GP_DRIVE_C=$drive" ESCDELAY=25
e2e_wait_for 'PATH >> C:\MANUA~'
rule=$(e2e_row 3)
# capture-pane drops the blank after the name.
[[ "$rule" == *'─ Manual pages' ]] || e2e_fail "the rule does not end in the directory's name: '$rule'"
[[ "$rule" == '────────'* ]] || e2e_fail "the rule does not start as a rule: '$rule'"

# Columns 1 to 32 of rows 12 and 13 as they should be for host name $1
# (empty: blank), within a second or fail.
expect_panel() {
  local want12 want13 got n
  if [ -z "$1" ]; then
    want12=$(printf '%32s' '')
    want13=$want12
  else
    want12=" Name:$(printf '%26s' '')"
    want13=" $1$(printf '%*s' $((31 - ${#1})) '')"
  fi
  for ((n = 0; n < 20; n++)); do
    got="$(e2e_row 12)"
    got="${got:0:32}|$(e2e_row 13)"
    [ "${got:0:65}" = "$want12|${want13}" ] && return 0
    sleep 0.05
  done
  e2e_fail "rows 12 and 13 for '$1': '${got:0:65}'"
}

e2e_tmux pipe-pane -o "cat >>'$sent'"
e2e_keys Enter
e2e_wait_for 'Archive Only(ON)'
for ((i = 0; i < 5; i++)); do
  [ $i -gt 0 ] && e2e_keys Down
  if [ "${names[$i]}" = PLAIN.TXT ]; then expect_panel ''; else expect_panel "${names[$i]}"; fi
done
# PLAIN.TXT to OTHER.TXT to LAST.TXT: two names of 8.3 each time.
mixed1=$(down_bytes)
mixed2=$(down_bytes)
expect_panel ''

# Back to the third, and into the viewer.
e2e_keys Up Up Up Up
expect_panel "My quarterly report.txt"
e2e_keys v
e2e_wait_for 'the text of My quarterly report.txt'
path=$(e2e_row 1)
[[ "$path" == '  PATH >> C:\MANUA~'*'\MYQUA~'*'.TXT  My quarterly report.txt' ]] ||
  e2e_fail "the viewer's path line: '$path'"

e2e_keys Escape
e2e_wait_for 'F4/A=Archive Only(ON)'
e2e_keys Escape
e2e_wait_for 'Directory Tree'
e2e_keys q
e2e_wait_for 'gp-exit=0'

# The same moves where every name is 8.3: the rule is a rule throughout,
# and the panel stays blank.
e2e_run_gp "clear; cd '$plain'"
e2e_wait_for 'Directory Tree'
rule=$(e2e_row 3)
[[ "$rule" == *'───────────── ' ]] || [[ "$rule" == *'──────────────' ]] ||
  e2e_fail "the rule of an 8.3 directory: '$rule'"
[[ "$rule" != *[A-Z]* ]] || e2e_fail "the rule of an 8.3 directory holds a name: '$rule'"
e2e_keys Enter
e2e_wait_for 'Archive Only(ON)'
e2e_keys Down Down Down Down
sent_settled >/dev/null
expect_panel ''
plain1=$(down_bytes)
plain2=$(down_bytes)
expect_panel ''
echo "bytes per cursor move between 8.3 names: $mixed1 $mixed2 among long names, $plain1 $plain2 among 8.3 names only"
[ "$plain1" -gt 0 ] || e2e_fail "no bytes were seen for a move"
[ "$mixed1" -le "$plain1" ] || e2e_fail "a move between 8.3 names sent $mixed1 bytes, not $plain1"
[ "$mixed2" -le "$plain2" ] || e2e_fail "a move between 8.3 names sent $mixed2 bytes, not $plain2"
e2e_keys Escape
e2e_wait_for 'Directory Tree'
e2e_keys q
e2e_wait_for 'gp-exit=0'
echo "PASS: real names"
