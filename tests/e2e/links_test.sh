#!/usr/bin/env bash
# Symbolic links inside the drive, in tmux. A link shows its target's
# archive bit, but only the target is a changed file, of its own directory.
# A directory of links and one changed file of its own: Archive Only lists
# the file alone, the full list the links too; all copied, the links carry
# their targets' bytes, the directory is no longer highlighted and the
# targets' directory still is. Then M, 2, Y on a drive whose only changed
# file has a link to it in a subdirectory: afterwards nothing is highlighted.
# Usage: links_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

c=$E2E_TMP/c
a=$E2E_TMP/a
mkdir -p "$c/MAN" "$c/REAL" "$a"
printf 'its own page\r\n' >"$c/MAN/OWN.TXT"
for n in 1 2 3; do
  printf 'target %s\r\n' "$n" >"$c/REAL/T$n.TXT"
  ln -s "../REAL/T$n.TXT" "$c/MAN/L$n.TXT"
done

e2e_start_gp links "$c" GP_DRIVE_C="$c" GP_DRIVE_A="$a"
e2e_wait_for '└ REAL'
e2e_highlighted MAN || e2e_fail "MAN is not highlighted"
e2e_highlighted REAL || e2e_fail "REAL is not highlighted"

e2e_keys Down
e2e_wait_for 'PATH >> C:\MAN\'
e2e_keys Enter
e2e_wait_for 'OWN     .TXT'
e2e_wait_for '║   1║  Files   ║'
e2e_capture | grep -qF 'L1      .TXT' && e2e_fail "Archive Only lists a link"

# The full list: the links as their targets, 10 bytes each.
e2e_keys a
e2e_wait_for '║   4║  Files   ║          44║'
e2e_keys t
e2e_wait_for '║   4║  Tagged  ║          44║'
e2e_copy_to a
e2e_wait_for 'Press RETURN to start, ESC to quit'
e2e_keys Enter
e2e_wait_for '║   0║  Tagged  ║           0║'
e2e_wait_for '║∙L1      .TXT║'

for n in 1 2 3; do
  cmp -s "$c/REAL/T$n.TXT" "$a/L$n.TXT" || e2e_fail "A:\\L$n.TXT is not the target's copy"
  [ -L "$c/MAN/L$n.TXT" ] || e2e_fail "MAN/L$n.TXT is no longer a link"
  [ -z "$(e2e_dosattrib "$c/REAL/T$n.TXT")" ] || e2e_fail "target T$n.TXT was marked"
done
[ "$(e2e_dosattrib "$c/MAN/OWN.TXT")" = 0x0 ] || e2e_fail "OWN.TXT was not marked backed up"

e2e_keys Escape
e2e_wait_for 'Directory Tree'
e2e_wait_for '└ REAL'
e2e_highlighted MAN && e2e_fail "MAN is still highlighted"
e2e_highlighted REAL || e2e_fail "REAL is no longer highlighted"
e2e_keys q
e2e_wait_for 'gp-exit=0'

# The clear everywhere: L1/f.txt, and L1/L/l.txt leading to it.
d=$E2E_TMP/d
mkdir -p "$d/L1/L"
printf 'changed\r\n' >"$d/L1/f.txt"
ln -s ../f.txt "$d/L1/L/l.txt"
e2e_run "clear; export GP_DRIVE_C='$d'"
e2e_run_gp
e2e_wait_for 'C:(ROOT) ─ L1 ─────── L'
e2e_highlighted L1 || e2e_fail "L1 is not highlighted"
e2e_highlighted $'L\e[' && e2e_fail "L, holding only a link, is highlighted"
e2e_keys m
e2e_wait_for 'M  A  I  N     M  E  N  U'
e2e_keys 2
e2e_wait_for 'Confirm Clear Archive Bit'
e2e_keys y
e2e_wait_for 'Clear Archive Bit from    1 File(s) in   1 Directories.'
e2e_keys Escape
e2e_wait_for 'Directory Tree'
e2e_wait_for 'C:(ROOT) ─ L1 ─────── L'
e2e_highlighted L1 && e2e_fail "L1 is still highlighted"
e2e_highlighted $'L\e[' && e2e_fail "L is highlighted after the clear"
[ "$(e2e_dosattrib "$d/L1/f.txt")" = 0x0 ] || e2e_fail "f.txt was not cleared"
e2e_keys q
e2e_wait_for 'gp-exit=0'

echo "links e2e: ok"
