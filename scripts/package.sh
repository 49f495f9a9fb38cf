#!/usr/bin/env bash
# Builds the optimised client and makes its .deb packages in the folder given (default:
# packages/): voltari_<version>_<arch>.deb and voltari-backend_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-packages}"
bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset release
cmake --build --preset release
cpack -G DEB --config build-release/CPackConfig.cmake -B "$out"
rm -rf "$out/_CPack_Packages"
ls -1 "$out"/*.deb
