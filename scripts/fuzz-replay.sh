#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan, UBSan; every sanitizer
# finding is fatal) and runs every fuzz target once over its whole corpus: a
# corpus entry that crashes fails. Entries are read up to 64 KB, long enough
# for the long texts that overflow what short ones do not.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh fuzz
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  echo "== fuzz_$name over $(ls "$corpus" | wc -l) inputs"
  UBSAN_OPTIONS=halt_on_error=1 ./build/fuzz/fuzz/"fuzz_$name" -runs=0 -max_len=65536 "$corpus"
done
