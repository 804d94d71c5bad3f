#!/usr/bin/env bash
# Takes the screenshots of the windows in examples/out: the window tests run
# on a private X server with a window manager, so that the pictures show the
# windows' frames and captions as a user sees them.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(xvfb xauth openbox)
. scripts/packages.sh
install_packages "${packages[@]}"
cmake --build --preset default --target windows_test >/dev/null

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r number <&3
display=":$number"
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
sleep 1

mkdir -p examples/out
TISKFORM_TEST_DISPLAY=$display TISKFORM_SCREENSHOTS=$PWD/examples/out \
  build/default/tests/windows_test \
  --gtest_filter='MessageBoxes.*:ProgressWindow.*:PreviewTest.Search*:PreviewTest.ViewModes*:PreviewTest.Outline*:PreviewTest.PrinterOptions*:PreviewTest.Escape*'
ls -l examples/out/*.png
