#!/usr/bin/env bash
# Sets everything up and runs the demo: the payroll system's export of a
# month's payslips printed by tiskform to a PDF with the demo forms of
# examples/RB; then every other demo form to PDF, the payslip data as JSON,
# the table through kord, and transkod on a Windows-1250 text.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh default
bin=build/default
out=out/demo
rm -rf "$out"
mkdir -p "$out/home"
cp -r examples/RB "$out/home/RB"
"$bin/tools/make_demo_data" "$out" >/dev/null
export TISKFORM_HOME="$PWD/$out/home"
pdf="$PWD/$out/vyplatni-pasky.pdf"
# The listings below are cut short with head; a writer that head leaves
# behind is no failure of the demo.
set +o pipefail

echo "== tiskform C1W (payslips) -> $pdf"
"$bin/report/tiskform" --device=pdf --output="$pdf" C1W F "$out/data" VYPLPAS.DAT SKSOUBOR
pdfinfo "$pdf" | grep -E '^(Title|Pages|Page size):'
pdftotext -layout -f 1 -l 1 "$pdf" - | head -24

echo "== every demo form -> out/forms"
bash examples/render_demo.sh out/forms

echo "== tiskform C1W as JSON -> $out/payslips.json"
"$bin/report/tiskform" --device=json --output="$out/payslips.json" C1W F "$out/data" VYPLPAS.DAT SKSOUBOR
grep -o '"\(Jmeno\|Prijmeni\|HrubaMzda\|CistaMzda\|OsobaCela\)":[^,]*' "$out/payslips.json" | head -10

echo "== kord dump of the payslip table"
"$bin/tools/kord" dump --layout F_VP --format csv "$out/data/VYPLPAS.DAT" | cut -d, -f1-12 | head -5

echo "== transkod"
cp examples/transkod/ukazka-cp1250.txt "$out/ukazka.txt"
"$bin/transkod/transkod" "$PWD/$out/ukazka.txt"
cat "$out/ukazka.txt"

echo
echo "The payslips are printed in $pdf"
echo "(every demo form: $PWD/out/forms/*.pdf)"
