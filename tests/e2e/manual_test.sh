#!/usr/bin/env bash
# The manual page doc/gleamypolish.1: it renders without a single warning (groff, and
# mandoc's lint where mandoc is installed), fits an 80-column terminal, and
# names every option and variable that gp --help names.
# Usage: manual_test.sh path/to/gp build-dir
set -u
gp=$(realpath "$1")
page=$(realpath "$(dirname "$0")/../../doc/gleamypolish.1")
. "$(dirname "$0")/lib.sh"
tmp=$E2E_TMP

command -v groff >/dev/null || e2e_skip "no groff"

for device in utf8 ascii; do
  groff -man -ww -z -T"$device" "$page" >"$tmp/warnings" 2>&1 || e2e_fail "groff -T$device failed: $(cat "$tmp/warnings")"
  [ -s "$tmp/warnings" ] && e2e_fail "groff -T$device warns:
$(cat "$tmp/warnings")"
done
if command -v mandoc >/dev/null; then
  mandoc -T lint -W warning "$page" >"$tmp/lint" 2>&1 || e2e_fail "mandoc -T lint:
$(cat "$tmp/lint")"
fi

# As man shows it on an 80-column terminal, without bold or underlining.
groff -man -Tascii -P-cbou -rLL=78n "$page" >"$tmp/text" 2>&1
long=$(awk 'length > 80' "$tmp/text")
[ -z "$long" ] || e2e_fail "lines wider than 80 columns:
$long"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'THE DIRECTORY TREE' 'THE FILE LIST' \
  'THE MAIN MENU' DRIVES 'ATTRIBUTES AND SAMBA' LIMITS ENVIRONMENT FILES 'EXIT STATUS' EXAMPLES; do
  grep -qx "$section" "$tmp/text" || e2e_fail "no section $section"
done

# What the usage names, the manual explains.
usage=$("$gp" --help) || e2e_fail "gp --help failed"
words=$(grep -o -- '--[a-z]\+\|/[D?]\|GP_[A-Z_]\+\|ESCDELAY\|NO_COLOR\|gpprms\.dat' <<<"$usage" | sort -u)
[ -n "$words" ] || e2e_fail "nothing found in the usage"
for word in $words; do
  grep -qF -- "$word" "$tmp/text" || e2e_fail "the manual does not name $word"
done

echo "manual: all passed"
