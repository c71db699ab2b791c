#!/usr/bin/env bash
# Creates the demo drives under $1 (C with a few directories and files, A as an
# empty floppy) unless they are there already.
set -eu
root=${1:?usage: make_demo_drives.sh DIR}
[ -d "$root/C" ] && exit 0
mkdir -p "$root/A" "$root/C"
cd "$root/C"
mkdir -p DOS UTIL/TOOLS SRC/GAME SRC/LIB LETTERS WORK/OLD
printf 'REM demo start-up file\r\n' > AUTOEXEC.BAT
printf 'FILES=20\r\nBUFFERS=15\r\n' > CONFIG.SYS
for f in FORMAT COPY XCOPY; do printf '%s demo\r\n' "$f" > "DOS/$f.COM"; done
printf 'list tool\r\n' > UTIL/LIST.COM
printf 'grep tool\r\n' > UTIL/TOOLS/GREP.EXE
printf 'int main(void) { return 0; }\r\n' > SRC/GAME/MAIN.C
printf 'void draw(void);\r\n' > SRC/GAME/DRAW.H
printf 'lib\r\n' > SRC/LIB/UTIL.C
printf 'Dear reader,\r\nthis is a letter.\r\n' > LETTERS/LETTER1.TXT
printf 'A longer letter.\r\n' > 'LETTERS/Letter to the bank.txt'
printf 'notes\r\n' > WORK/NOTES.TXT
printf 'backup\r\n' > WORK/NOTES.BAK
printf 'old\r\n' > WORK/OLD/OLD1.BAK
# The DOS, UTIL and LETTERS files count as backed up already: their stored
# archive bit is clear and no change record says otherwise. The value is the
# text "0x0" with its NUL, as Samba writes it.
backed_up=(DOS/*.COM UTIL/LIST.COM UTIL/TOOLS/GREP.EXE LETTERS/*)
if command -v setfattr >/dev/null; then
  for f in "${backed_up[@]}"; do setfattr -n user.DOSATTRIB -v 0x30783000 "$f" || true; done
elif command -v python3 >/dev/null; then
  python3 - "${backed_up[@]}" <<'PY' || true
import os, sys
for f in sys.argv[1:]:
    os.setxattr(f, 'user.DOSATTRIB', b'0x0\0')
PY
else
  echo "make_demo_drives: neither setfattr nor python3: every demo file reads as changed" >&2
fi
