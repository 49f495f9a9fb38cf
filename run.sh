#!/usr/bin/env bash
# Builds the client and runs it against the reference back end on this machine.
# Preferences go to a temporary folder, so nothing of the user's own setup is touched.
#
# With a display the client opens and you log in by hand (accounts in README.md); the back
# end stops when the client exits. Without a display (no DISPLAY or WAYLAND_DISPLAY) both
# run under a private Xvfb: the client logs in with a demo account through its real login
# window, saves screenshots of the login and main windows, connects a line, saves a
# screenshot of the connected window, disconnects and exits.
set -euo pipefail
cd "$(dirname "$0")"

readonly CHECK_PORT=8000
readonly FALLBACK_PORT=7000

if [ -z "${VOLTARI_RUN_NETNS:-}" ]; then
  bash scripts/setup.sh
  cmake --preset default >/dev/null
  cmake --build --preset default --target voltari voltari-backend voltari-helper
  # A dial adds routes and the settings change DNS: where private network and mount
  # namespaces can be made (root), the demo runs in them, so the machine's own route table
  # and resolver are never touched. Otherwise the client runs with route and DNS changes off.
  if unshare --net --mount true 2>/dev/null; then
    exec unshare --net --mount -- env VOLTARI_RUN_NETNS=1 bash "$PWD/$(basename "$0")" "$@"
  fi
  echo "run.sh: no private network namespace here; route and DNS changes are off."
  export VOLTARI_NETWORK_READONLY=1
  # Nor through an installed voltari-helper: that one serves the machine's own table.
  export VOLTARI_HELPER=off
else
  ip link set lo up
  # As on a Debian desktop (systemd's default): any user may send ICMP echo through a
  # datagram socket, so the latency probes work for a client that is not root.
  sysctl -qw net.ipv4.ping_group_range="0 2147483647" 2>/dev/null || true
  echo "Running in a private network namespace: the machine's routes and DNS stay as they are."
fi

# The demo dials the reference back end's line servers, not real ones through pppd.
export VOLTARI_DIALUP=lineserver
state_dir="$(mktemp -d -t voltari-run.XXXXXX)"
export VOLTARI_USER_HIVE_DIR="$state_dir/user"
export VOLTARI_MACHINE_HIVE_DIR="$state_dir/machine"
export VOLTARI_KEY_FILE="$state_dir/protection.key"
export VOLTARI_BROWSER_DIR="$state_dir/browser"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$state_dir/runtime"
  export XDG_RUNTIME_DIR="$state_dir/runtime"
fi
# The embedded browser describes its set-up at length; keep the console readable.
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-qt.webenginecontext.info=false}"
echo "Voltari state folder: $state_dir"
if [ -n "${VOLTARI_RUN_NETNS:-}" ]; then
  # The resolver file the client may change is a copy, seen only in this mount namespace.
  cp /etc/resolv.conf "$state_dir/resolv.conf" 2>/dev/null || : >"$state_dir/resolv.conf"
  if ! mount --bind "$state_dir/resolv.conf" /etc/resolv.conf 2>/dev/null; then
    echo "run.sh: no private /etc/resolv.conf here; route and DNS changes are off."
    export VOLTARI_NETWORK_READONLY=1
  fi
fi

backend_pid=""
xvfb_pid=""
helper_pid=""
cleanup() {
  if [ -n "$backend_pid" ] && kill -0 "$backend_pid" 2>/dev/null; then
    kill -TERM "$backend_pid" 2>/dev/null || true
    wait "$backend_pid" 2>/dev/null || true
  fi
  if [ -n "$helper_pid" ] && kill -0 "$helper_pid" 2>/dev/null; then
    kill -TERM "$helper_pid" 2>/dev/null || true
    wait "$helper_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}
for port in "$CHECK_PORT" "$FALLBACK_PORT"; do
  if port_in_use "$port"; then
    echo "run.sh: port $port on 127.0.0.1 is already in use; the reference back end needs" \
         "ports $CHECK_PORT and $FALLBACK_PORT. Stop whatever listens there and try again." >&2
    exit 1
  fi
done

backend_out="$state_dir/backend.out"
# Its line servers listen on the demo lines' 127.0.1.x addresses at the build's line port,
# where the client's dialler looks for them.
./build/backend/voltari-backend --fixture backend/fixtures/demo.json \
  --check-port "$CHECK_PORT" --fallback-port "$FALLBACK_PORT" \
  >"$backend_out" 2>"$state_dir/backend.log" &
backend_pid=$!
for _ in $(seq 100); do
  grep -q "listening" "$backend_out" 2>/dev/null && break
  if ! kill -0 "$backend_pid" 2>/dev/null; then
    echo "run.sh: voltari-backend did not start:" >&2
    cat "$state_dir/backend.log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q "listening" "$backend_out"; then
  echo "run.sh: voltari-backend did not announce its ports within 10 s" >&2
  exit 1
fi
echo "Reference back end: $(cat "$backend_out")"

# In the private namespaces, as root: routes and DNS go through voltari-helper, the
# privileged part, and the client itself runs as an ordinary user (nobody) in the helper's
# group, as an installed client does.
client=(./build/src/app/voltari)
if [ -n "${VOLTARI_RUN_NETNS:-}" ] && [ -z "${VOLTARI_NETWORK_READONLY:-}" ]; then
  readonly HELPER_GROUP=47813 # a group id no user here has
  chmod 755 "$state_dir"
  ./build/src/helper/voltari-helper --socket "$state_dir/helper.sock" --group "$HELPER_GROUP" \
    --state-dir "$state_dir/helper-state" --runtime-dir "$state_dir/helper-run" \
    2>"$state_dir/helper.log" &
  helper_pid=$!
  for _ in $(seq 100); do
    [ -S "$state_dir/helper.sock" ] && break
    sleep 0.1
  done
  if [ ! -S "$state_dir/helper.sock" ]; then
    echo "run.sh: voltari-helper did not start:" >&2
    cat "$state_dir/helper.log" >&2
    exit 1
  fi
  export VOLTARI_HELPER_SOCKET="$state_dir/helper.sock"
  unprivileged=(setpriv --reuid=65534 --regid=65534 --groups="$HELPER_GROUP" --inh-caps=-all)
  # Without a display of its own the user's X server would refuse nobody; so would a
  # checkout that nobody cannot read.
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
     "${unprivileged[@]}" test -x "${client[0]}"; then
    mkdir -p "$state_dir/home" "$state_dir/user" "$state_dir/machine" "$state_dir/browser"
    chown 65534:65534 "$state_dir/home" "$state_dir/user" "$state_dir/machine" \
      "$state_dir/browser"
    mkdir -m 700 "$state_dir/home/runtime"
    chown 65534:65534 "$state_dir/home/runtime"
    touch "$state_dir/client.log" && chown 65534:65534 "$state_dir/client.log"
    export HOME="$state_dir/home" XDG_CONFIG_HOME="$state_dir/home/.config"
    export XDG_CACHE_HOME="$state_dir/home/.cache" XDG_DATA_HOME="$state_dir/home/.local/share"
    export XDG_RUNTIME_DIR="$state_dir/home/runtime" VOLTARI_KEY_FILE="$state_dir/home/protection.key"
    # root's session bus is not nobody's.
    unset DBUS_SESSION_BUS_ADDRESS
    client=("${unprivileged[@]}" "${client[@]}")
    echo "voltari-helper runs as root; the client runs as nobody in its group."
  else
    echo "voltari-helper runs as root; the client talks to it (as root here)."
  fi
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Log in with a demo account, for example demo / demo123 (README.md lists them all)."
  status=0
  "${client[@]}" || status=$?
  echo "Voltari exited with code $status"
  exit "$status"
fi

# No display: a private X server on the first free display number.
display=""
for n in $(seq 90 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    display=":$n"
    break
  fi
done
if [ -z "$display" ]; then
  echo "run.sh: no free X display number for Xvfb" >&2
  exit 1
fi
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$state_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "run.sh: Xvfb did not start:" >&2
    cat "$state_dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
export DISPLAY="$display"
unset WAYLAND_DISPLAY

screenshots="$state_dir/screenshots"
mkdir -p "$screenshots"
[ "${client[0]}" = setpriv ] && chown 65534:65534 "$screenshots"
echo "No display: running under Xvfb $display with a scripted login as demo / demo123."
status=0
VOLTARI_DEMO_SCRIPT=1 VOLTARI_DEMO_USER=demo VOLTARI_DEMO_PASSWORD=demo123 \
  VOLTARI_SCREENSHOT_DIR="$screenshots" \
  "${client[@]}" >>"$state_dir/client.log" 2>&1 || status=$?
grep "voltari demo:" "$state_dir/client.log" || true
if [ "$status" -ne 0 ]; then
  echo "run.sh: the client exited with code $status; its output is in $state_dir/client.log" >&2
  exit "$status"
fi
echo "Voltari exited with code 0"
echo "Screenshots: $screenshots"
