#!/usr/bin/env bash
# Prints every demo job (one per form) with the templates of examples/RB and
# the demo data of tools/make_demo_data: a PDF per job in OUT (default
# out/forms), and with --png the first page of each as examples/out/NAME.png.
# Expects a built preset `default` (bash scripts/setup.sh default).
#   bash examples/render_demo.sh [--device=json|pdf] [--png] [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
device=pdf
png=0
out=out/forms
for a in "$@"; do
  case "$a" in
    --device=*) device="${a#--device=}" ;;
    --png) png=1 ;;
    *) out="$a" ;;
  esac
done
bin=build/default
out=$(realpath -m "$out")
rm -rf "$out"
mkdir -p "$out/home"
ln -s "$PWD/examples/RB" "$out/home/RB"
"$bin/tools/make_demo_data" "$out" >/dev/null
export TISKFORM_HOME="$out/home"
data="$out/data"
firm=(-1 -1 -1 -1 -1 "$data/BSIDENTP.000")

# name, code, data file, parameter file, further arguments
jobs=(
  "vyplatni-pasky   C1W    VYPLPAS.DAT  SKSOUBOR"
  "prehled-zp       S0W1   PREHLZP.DAT  SKSOUBOR"
  "potvrzeni-prijmu M0W    PRIJMYI.DAT  SKSOUBOR"
  "rocni-zuctovani  A3VW   SOUBDANI.DAT VYBERWIN.DAT"
  "souhrnne-udaje   S69W1  SU1.DAT      SKSOUBOR"
  "odborove-prisp   A441   A441.DAT     SKSOUBOR"
  "eldp             S65W   ELDP.DAT     SKSOUBOR firm"
  "priloha-nd       S34    NDCSSZ.DAT   SKSOUBOR"
  "prehled-cssz     S421   CSSZ.DAT     SKSOUBOR"
  "oznameni-nastup  X113   X113.DAT     SKSOUBOR"
  "hromadne-ozn-zp  X11932 X113.DAT     SKSOUBOR firm"
)
ext=$device
for job in "${jobs[@]}"; do
  read -r name code file param extra <<<"$job"
  args=("$code" F "$data" "$file" "$param")
  [ "${extra:-}" = firm ] && args+=("${firm[@]}")
  "$bin/report/tiskform" --device="$device" --output="$out/$name.$ext" "${args[@]}"
  echo "$code -> $out/$name.$ext"
  if [ "$png" = 1 ] && [ "$device" = pdf ]; then
    mkdir -p examples/out
    pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$out/$name.pdf" "examples/out/$name"
  fi
done
