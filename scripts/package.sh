#!/usr/bin/env bash
# Builds the Debian packages: sets up and builds build/ as test.sh does, then runs CPack on it.
#
#   scripts/package.sh [OUT_DIR]      packages go to OUT_DIR (default: dist/)
#
# Packages: libtarrow1, libostrel1 (the libraries and their udev rules), libtarrow-dev,
# libostrel-dev, libqel-dev (the header), kestrin (kestrin-cli, and the Kestrin window when Qt 6
# is there), dovelin (dovelin-cli, Dovelin), writer-sim.
source "$(dirname "$0")/common.sh"
cd "$QEL_ROOT"
qel_install_dependencies
qel_build build

out="$(mkdir -p "${1:-dist}" && cd "${1:-dist}" && pwd)"
rm -rf "$out/_CPack_Packages"
cpack --config build/CPackConfig.cmake -B "$out"
rm -rf "$out/_CPack_Packages"
echo "Packages in $out:"
ls -1 "$out"/*.deb
