#!/usr/bin/env bash
# Installs a built Debian package of tiskform (as root; apt-get brings its
# dependencies) and runs the demo job with the installed programs: the
# payslips from the installed demo templates and data with TISKFORM_HOME,
# then from the current folder (as root, and as an ordinary user with the
# trace log); then the other programs, the manual pages and completion.
#   bash scripts/installed-demo.sh build/package/tiskform_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "$1")
export DEBIAN_FRONTEND=noninteractive
# --reinstall: a package of the same version from an earlier build is replaced.
apt-get install -y -qq --reinstall --no-install-recommends "$deb" >/dev/null
share=/usr/share/tiskform
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work"
unset TISKFORM_HOME TISKFORM_DEVICE TISKFORM_OUTPUT DISPLAY WAYLAND_DISPLAY
job=(C1W F "$share/data" VYPLPAS.DAT SKSOUBOR)
# The demo's three employees, two payslips to a page.
want=2
pages_are() {
  local pages
  pages=$(pdfinfo "$1" | sed -n 's/^Pages: *//p')
  [ "$pages" = "$want" ] || { echo "$1: $pages pages, not $want" >&2; exit 1; }
  echo "$1: $pages pages"
}

echo "== /usr/bin/tiskform with TISKFORM_HOME=$share"
TISKFORM_HOME=$share /usr/bin/tiskform --device=pdf --output="$work/home.pdf" "${job[@]}"
pages_are "$work/home.pdf"

echo "== /usr/bin/tiskform as root in a folder with RB, without TISKFORM_HOME"
mkdir root-job
ln -s "$share/RB" root-job/RB
(cd root-job && /usr/bin/tiskform --device=pdf --output=vyplatni-pasky.pdf "${job[@]}")
pages_are "$work/root-job/vyplatni-pasky.pdf"

echo "== /usr/bin/tiskform as nobody in a folder with RB and TISKFORM.INI"
mkdir own
ln -s "$share/RB" own/RB
echo 1 >own/TISKFORM.INI
chown nobody own
(cd own && setpriv --reuid=nobody --regid=nogroup --clear-groups \
  /usr/bin/tiskform --output=vyplatni-pasky.pdf "${job[@]}")
pages_are "$work/own/vyplatni-pasky.pdf"
grep -q "ZAČÁTEK programu Tiskform" <(iconv -f CP1250 -t UTF-8 own/TISKFORM.LOG) ||
  { echo "no trace log in the current folder" >&2; exit 1; }
echo "trace log: $(wc -l <own/TISKFORM.LOG) lines in own/TISKFORM.LOG"

echo "== rtm, kord, transkod"
/usr/bin/rtm check "$share"/RB/*.RTM | tail -n 1
/usr/bin/kord dump --layout=F_VP --format=csv "$share/data/VYPLPAS.DAT" >vp.csv
head -n 2 vp.csv | cut -c1-60
cp "$share/ukazka-cp1250.txt" ukazka.txt
/usr/bin/transkod "$work/ukazka.txt"
head -n 1 ukazka.txt

echo "== man and completion"
man -w tiskform transkod kord rtm
completions=$(bash -c '. /usr/share/bash-completion/completions/rtm
  COMP_LINE="rtm render x --device=x" COMP_POINT=${#COMP_LINE} _tiskform_complete
  echo "${COMPREPLY[*]}"')
[ "$completions" = "xhtml xlsx" ] || { echo "completion gave: $completions" >&2; exit 1; }
echo "rtm render --device=x completes to: $completions"
