#!/usr/bin/env bash
# Back-ups to and from a FAT drive in tmux: a FAT16 image (mkfs.vfat)
# mounted with fusefat, which keeps no extended attributes. As drive A: it
# takes two tagged copies with their bytes, names and times (to FAT's 2
# seconds), the sources read as backed up, and after a restart they are not
# listed as changed. As drive C: a file copied off it reads as backed up
# after a restart, and one written afterwards reads as changed. Needs root
# and /dev/fuse; skipped without them.
# Usage: fat_backup_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

if [ "$(id -u)" != 0 ] || [ ! -w /dev/fuse ] || ! command -v fusefat >/dev/null || ! command -v mkfs.vfat >/dev/null; then
  e2e_skip "fat backup e2e needs root, /dev/fuse, fusefat and mkfs.vfat"
fi

# The image is mounted below E2E_TMP, so the cleanup of lib.sh unmounts it
# whatever happens, after the tmux server (its shell may stand in the mount).
fat=$E2E_TMP/fat
mount_fat() {
  mkdir -p "$fat"
  mkfs.vfat -F 16 -C "$E2E_TMP/fat.img" 16384 >/dev/null 2>&1 || e2e_fail "mkfs.vfat failed"
  fusefat -o rw+ "$E2E_TMP/fat.img" "$fat" >/dev/null 2>&1 || e2e_fail "fusefat failed"
}
# Starts gp in a fresh tmux server on the given drives, shown at its tree.
start_gp() { e2e_start_gp "$1" "$E2E_TMP" "${@:2}"; }
# From the tree screen.
quit_gp() {
  e2e_keys q
  e2e_wait_for 'gp-exit=0'
}
# From the directory screen back to the tree.
leave_list() {
  e2e_keys Escape
  e2e_wait_for 'Cursor: Arrow keys'
}

# --- drive A: on the image ----------------------------------------------------------
c=$E2E_TMP/c
mkdir -p "$c/DOCS" "$c/WORK"
printf 'quarterly report\r\n' >"$c/DOCS/REPORT.TXT"
printf 'notes with a long name\r\n' >"$c/DOCS/My notes.txt"
printf 'plan\r\n' >"$c/WORK/PLAN.TXT"
touch -d '2023-11-14 22:13:21.123456789' "$c/DOCS/REPORT.TXT"
touch -d '2023-11-15 08:30:41.987654321' "$c/DOCS/My notes.txt"
mount_fat

start_gp fat-a GP_DRIVE_C="$c" GP_DRIVE_A="$fat"
e2e_keys Down
e2e_wait_for 'PATH >> C:\DOCS\'
e2e_keys Enter
e2e_wait_for 'REPORT  .TXT'
e2e_keys Space Space
e2e_wait_for '║   2║  Tagged  ║          42║'
e2e_copy_to a
e2e_wait_for 'Copying this file ===>'
e2e_keys Enter
e2e_wait_for '║∙REPORT  .TXT║'
e2e_wait_for '║   0║  Tagged  ║           0║'
leave_list
for name in 'REPORT.TXT' 'My notes.txt'; do
  [ -f "$fat/$name" ] || e2e_fail "A: has no '$name'"
  cmp -s "$c/DOCS/$name" "$fat/$name" || e2e_fail "'$name' differs from its source"
  src=$(stat -c %Y "$c/DOCS/$name")
  dst=$(stat -c %Y "$fat/$name")
  [ $((src - dst)) -ge -1 ] && [ $((src - dst)) -le 1 ] || e2e_fail "'$name' has time $dst, not $src"
  [ "$(e2e_dosattrib "$c/DOCS/$name")" = 0x0 ] || e2e_fail "source '$name' is not backed up"
done
quit_gp
[ "$(ls -A "$fat" | grep -v '^\.gpattrib' | wc -l)" = 2 ] || e2e_fail "A: holds more than the two copies"

start_gp fat-a2 GP_DRIVE_C="$c" GP_DRIVE_A="$fat"
e2e_wait_for '└ WORK'
e2e_highlighted DOCS && e2e_fail "DOCS is highlighted after the restart"
e2e_highlighted WORK || e2e_fail "WORK is not highlighted"
quit_gp

# --- drive C: on the image ----------------------------------------------------------
e2e_stop
fusermount -u "$fat" >/dev/null 2>&1 || umount -l "$fat"
rm -f "$E2E_TMP/fat.img"
mount_fat
a=$E2E_TMP/a
mkdir -p "$a" "$fat/DOCS" "$fat/WORK"
printf 'a card of the camera\r\n' >"$fat/DOCS/CARD.TXT"
printf 'plan\r\n' >"$fat/WORK/PLAN.TXT"

start_gp fat-c GP_DRIVE_C="$fat" GP_DRIVE_A="$a"
e2e_keys Down
e2e_wait_for 'PATH >> C:\DOCS\'
e2e_keys Enter
e2e_wait_for 'CARD    .TXT'
e2e_keys Space
e2e_copy_to a
e2e_wait_for 'Copying this file ===>'
e2e_keys Enter
e2e_wait_for '║∙CARD    .TXT║'
leave_list
quit_gp
cmp -s "$fat/DOCS/CARD.TXT" "$a/CARD.TXT" || e2e_fail "CARD.TXT was not copied"
[ -f "$fat/.gpattrib" ] || e2e_fail "no .gpattrib on the FAT drive"

start_gp fat-c2 GP_DRIVE_C="$fat" GP_DRIVE_A="$a"
e2e_wait_for '└ WORK'
e2e_highlighted DOCS && e2e_fail "DOCS is highlighted after the restart"
e2e_capture | grep -qF 'GPATTRIB' && e2e_fail ".gpattrib is shown"
quit_gp

# Written afterwards: fusefat refuses to append to a closed file (EPERM), so
# a new file with echo, and CARD.TXT rewritten in place a few seconds on.
echo 'written later' >"$fat/DOCS/LATER.TXT"
printf 'A' | dd of="$fat/DOCS/CARD.TXT" conv=notrunc status=none
touch -d "@$(( $(stat -c %Y "$fat/DOCS/CARD.TXT") + 4 ))" "$fat/DOCS/CARD.TXT"
start_gp fat-c3 GP_DRIVE_C="$fat" GP_DRIVE_A="$a"
e2e_wait_for '└ WORK'
e2e_highlighted DOCS || e2e_fail "DOCS with changed files is not highlighted"
e2e_keys Down
e2e_wait_for 'PATH >> C:\DOCS\'
e2e_keys Enter
e2e_wait_for 'LATER   .TXT'
e2e_wait_for 'CARD    .TXT'
leave_list
quit_gp

echo "fat backup e2e: ok"
