#!/usr/bin/env bash
# Builds the client and runs it against the reference back end on this machine.
# Preferences go to a temporary folder, so nothing of the user's own setup is touched.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target voltari

state_dir="$(mktemp -d -t voltari-run.XXXXXX)"
export VOLTARI_USER_HIVE_DIR="$state_dir/user"
export VOLTARI_MACHINE_HIVE_DIR="$state_dir/machine"
export VOLTARI_KEY_FILE="$state_dir/protection.key"
echo "Voltari state folder: $state_dir"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi

./build/src/app/voltari
echo "Voltari exited with code $?"
