#!/usr/bin/env bash
# The manual pages read without a warning from man, and each names every
# option its program's --help lists and every device the program has.
#   man_pages_test.sh MAN_DIR TISKFORM TRANSKOD KORD RTM
# Exit 77 (skipped) where man is not installed.
set -uo pipefail
pages=$1 tiskform=$2 transkod=$3 kord=$4 rtm=$5
command -v man >/dev/null || { echo "man is not installed"; exit 77; }
export LC_ALL=C.UTF-8 MANWIDTH=80
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The devices a program lists when asked for one it does not have.
devices() { "$@" 2>&1 >/dev/null | sed -n 's/.*unknown device ? (\(.*\))$/\1/p' | tr -d ,; }

for entry in "tiskform:$tiskform" "transkod:$transkod" "kord:$kord" "rtm:$rtm"; do
  name=${entry%%:*} program=${entry#*:}
  page=$pages/$name.1
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
  text=$(man -l "$page" 2>/dev/null | col -b)
  [ -n "$text" ] || fail "$page: man shows nothing"
  for option in $("$program" --help 2>/dev/null | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
    grep -qF -- "$option" <<<"$text" || fail "$page does not describe $option"
  done
done

for d in $(devices "$tiskform" "--device=?"); do
  grep -qw -- "$d" <<<"$(man -l "$pages/tiskform.1" | col -b | sed -n '/^DEVICES/,/^[A-Z]/p')" ||
    fail "tiskform.1 does not describe the device $d"
done
for d in $(devices "$rtm" render "--device=?" --output=x x); do
  grep -qw -- "$d" <<<"$(man -l "$pages/rtm.1" | col -b)" || fail "rtm.1 does not name the device $d"
done
[ "$failed" = 0 ] && echo "manual pages: OK"
exit "$failed"
