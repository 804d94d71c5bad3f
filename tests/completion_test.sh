#!/usr/bin/env bash
# The bash completion of the four programs, as bash asks for it: each case a
# command line up to the cursor and the words completion must offer (all of
# them, in order, or with "~" those among others).
#   completion_test.sh COMPLETION_FILE PROGRAM_FOLDER...
set -uo pipefail
completion=$1
shift
for folder in "$@"; do PATH=$(realpath "$folder"):$PATH; done
. "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/RB"
touch "$work/data/VP.DAT" "$work/vp.json"
cd "$work"

failed=0
# complete LINE: the offered words, sorted, on one line.
complete_line() {
  COMP_LINE=$1 COMP_POINT=${#1} COMPREPLY=()
  _tiskform_complete
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
check() {
  local line=$1 want=$2 got
  got=$(complete_line "$line")
  if [[ $want == "~ "* ]]; then
    local w
    for w in ${want#"~ "}; do
      [[ " $got " == *" $w "* ]] || { echo "FAIL: [$line] lacks $w: $got"; failed=1; }
    done
  elif [[ $got != "$want" ]]; then
    echo "FAIL: [$line] gave [$got], not [$want]"
    failed=1
  fi
}

COMP_WORDBREAKS=$' \t\n"'"'"'><=;|&(:'
# line                                    words offered
check "tiskform --"                       "~ --device= --output= --dpi= --quality= --pdfa --sheet-per-page --printer= --help --version"
check "tiskform --dev"                    "--device="
check "tiskform --device=p"               "pdf png printer ps"
check "tiskform --device=sc"              "screen"
check "tiskform --device "                "~ screen printer pdf json csv"
check "tiskform --dpi="                   ""
check "tiskform --device=pdf C1W "        "B F"
check "tiskform --device=pdf C1W F da"    "data"
check "tiskform C1W F data --"            ""
check "tiskform --output=vp."             "vp.json"
check "rtm "                              "check help render"
check "rtm check --"                      "--json --verbose"
check "rtm render x.RTM --"               "~ --data= --link= --device= --output= --dpi= --quality= --pdfa --sheet-per-page --locale="
check "rtm render x.RTM --device=x"       "xhtml xlsx"
check "rtm render x.RTM --data=plA=vp."   "vp.json"
check "rtm render x.RTM --data=vp"        "vp.json"
check "kord "                             "dump info layouts"
check "kord dump --"                      "--format= --help --layout= --version"
check "kord dump --layout F_V"            "F_VP"
check "kord dump --layout=F_V"            "F_VP"
check "kord dump --format="               "csv json"
check "transkod --"                       "--help --version"
check "transkod -- vp"                    "vp.json"
# The two ways a program names an option's values when given "?"; a text
# that is no list of words offers nothing.
mkdir fake
cat >fake/tiskform <<'SCRIPT'
#!/bin/sh
case $1 in
  --help) echo "  --engine=NAME  direct or qt"; echo "  --size=N  a number" ;;
  --engine=\?) echo "tiskform: --engine takes direct or qt, not ?" >&2; exit 2 ;;
  --size=\?) echo "tiskform: --size takes a whole number from 1 to 9, not ?" >&2; exit 2 ;;
esac
SCRIPT
chmod +x fake/tiskform
check "fake/tiskform --"                  "--engine= --size="
check "fake/tiskform --engine="           "direct qt"
check "fake/tiskform --size="             ""

devices=$(complete_line "rtm render x.RTM --device=")
[[ " $devices " != *" screen "* && " $devices " == *" pdf "* ]] ||
  { echo "FAIL: rtm render offers the file devices only: $devices"; failed=1; }
# Where '=' does not break words, the whole word is completed.
COMP_WORDBREAKS=$' \t\n'
check "tiskform --device=pd"              "--device=pdf"
check "rtm render x.RTM --data=plA=vp."   "--data=plA=vp.json"

[ "$failed" = 0 ] && echo "completion: OK"
exit "$failed"
