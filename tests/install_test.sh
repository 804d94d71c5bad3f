#!/usr/bin/env bash
# What the package holds, from `cmake --install` of the build into a
# temporary prefix: the programs, their manual pages and completion, every
# demo template and the demo data, the package's documents; and the demo
# payslips printed by the installed tiskform from the installed demo.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1 source=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$root/usr" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
cd "$root/usr"
for f in bin/{tiskform,transkod,kord,rtm} share/man/man1/{tiskform,transkod,kord,rtm}.1.gz \
    share/bash-completion/completions/{tiskform,transkod,kord,rtm} \
    share/tiskform/data/{VYPLPAS.DAT,VYPLPAS.TAT,BSIDENTP.000,X113.DAT} \
    share/tiskform/ukazka-cp1250.txt share/doc/tiskform/{copyright,changelog.gz}; do
  [ -e "$f" ] || fail "$f is not installed"
done
for f in bin/*; do [ -x "$f" ] || fail "$f is not executable"; done
for f in share/man/man1/*.gz share/doc/tiskform/changelog.gz; do
  gzip -t "$f" 2>/dev/null || fail "$f is no gzip file"
done
for p in transkod kord rtm; do
  [ "$(readlink "share/bash-completion/completions/$p")" = tiskform ] ||
    fail "the completion of $p is no link to tiskform's"
done
for t in "$source"/examples/RB/*.RTM; do
  cmp -s "$t" "share/tiskform/RB/${t##*/}" || fail "${t##*/} is not installed as it is"
done

TISKFORM_HOME=$root/usr/share/tiskform bin/tiskform --device=pdf --output="$root/vp.pdf" \
  C1W F share/tiskform/data VYPLPAS.DAT SKSOUBOR || fail "the demo job failed"
pages=$(pdfinfo "$root/vp.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
# The demo's three employees, two payslips to a page.
[ "$pages" = 2 ] || fail "the demo payslips are ${pages:-no} pages, not 2"
[ "$failed" = 0 ] && echo "install: OK"
exit "$failed"
