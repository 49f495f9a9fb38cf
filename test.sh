#!/usr/bin/env bash
# Installs what the project needs, builds, and runs the whole suite through ctest.
# Usage: ./test.sh [preset] [ctest arguments...]   (preset: default, asan, tsan, release)
set -euo pipefail
cd "$(dirname "$0")"

preset="${1:-default}"
shift || true

bash scripts/setup.sh

# Let compiler cache entries be shared between checkouts in different folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" --parallel "$(nproc)" "$@"
