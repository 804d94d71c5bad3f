#!/usr/bin/env bash
# Builds the Debian package (as root on Debian; installs what the build
# needs): the programs with Debian's compiler flags in build/package, the
# package with cpack, checked by lintian (no errors) and its manual pages by
# man. Prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh none
. scripts/packages.sh
install_packages "${packaging_packages[@]}"

# Hardened as Debian builds its packages; the optimisation is Debian's too.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DPP_BUILD_TESTS=OFF -DPP_BUILD_BENCH=OFF \
  $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
cmake --build "$build"
rm -f "$build"/tiskform_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tiskform_*.deb)

bash tests/man_pages_test.sh packaging/man "$build/report/tiskform" "$build/transkod/transkod" \
  "$build/tools/kord" "$build/tools/rtm"
lintian --fail-on error "$deb" >&2
echo "$deb"
