# Host names beside the DOS names on a real terminal, over a directory of
# look-alike long names: the tree's rule names the directory under the
# cursor, the directory screen the highlighted file as the cursor moves, and
# the viewer's path line the file it shows.
# Arguments: the gp binary and the build directory.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
export LC_ALL=C.UTF-8  # the rows are cut by characters

gp=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$gp" ] || e2e_fail "no $gp"

drive="$E2E_TMP/c"
dir="$drive/Manual pages"
mkdir -p "$dir"
# Newest first, one minute apart.
names=("libpng16-config.3.gz" "libpng16-dev.3.gz" "My quarterly report.txt" "résumé.txt" "PLAIN.TXT")
minute=10
for name in "${names[@]}"; do
  printf 'the text of %s\n' "$name" >"$dir/$name"
  touch -d "2023-11-15 08:$minute:00" "$dir/$name"
  minute=$((minute - 1))
done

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

e2e_keys Enter
e2e_wait_for 'Archive Only(ON)'
for ((i = 0; i < ${#names[@]}; i++)); do
  [ $i -gt 0 ] && e2e_keys Down
  if [ "${names[$i]}" = PLAIN.TXT ]; then expect_panel ''; else expect_panel "${names[$i]}"; fi
done

# Back to the third, and into the viewer.
e2e_keys Up Up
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
echo "PASS: real names"
