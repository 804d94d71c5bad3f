#!/usr/bin/env bash
# Installs what the build needs (Debian, as root) and builds the given preset
# (default: "default"; "none" only installs). The fuzz preset adds clang and
# its runtime libraries (libFuzzer and the sanitizers), through Debian's
# unversioned packages.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-default}
packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev qt6-base-dev poppler-utils
          fonts-liberation2 fonts-dejavu-core fonts-wqy-zenhei libcups2-dev
          xvfb xauth xdotool
          qt6-svg-dev qt6-image-formats-plugins libpng-dev libtiff-dev libpoppler-glib-dev
          libxlsxwriter-dev
          # our PDF writer; qpdf checks its files, ReportLab is its benchmark's peer
          libharfbuzz-dev libdeflate-dev qpdf python3-reportlab
          # the export devices' tests open their files in real programs
          ghostscript libtiff-tools libxml2-utils
          libreoffice-calc-nogui libreoffice-writer-nogui chromium)
if [ "$preset" = fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi
. scripts/packages.sh
install_packages "${packages[@]}"
[ "$preset" = none ] && exit 0

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
