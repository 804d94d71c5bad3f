#!/usr/bin/env bash
# Sets everything up, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh default
# A CUPS server with a PDF queue for the printer device's tests (as root;
# elsewhere those tests are skipped).
if [ "$(id -u)" -eq 0 ]; then bash scripts/cups-pdf-queue.sh; fi
ctest --preset default --timeout 300
