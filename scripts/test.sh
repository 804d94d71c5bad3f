#!/usr/bin/env bash
# Sets everything up, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh default
# A CUPS server with a PDF queue for the printer device's tests.
bash scripts/cups-pdf-queue.sh
ctest --preset default --timeout 300
