#!/usr/bin/env bash
# Builds the .deb packages from the build tree with cpack into a temporary folder and
# checks them: control fields and dependencies, contents, the unit, the menu entry, the
# AppStream metadata, lintian, and the maintainer scripts run in a throw-away root.
# Usage: test_deb.sh BUILD_DIR VERSION HAS_HELPER(0|1)
set -euo pipefail

build=$(cd "$1" && pwd)
version=$2
has_helper=$3
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d -t voltari-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
section() { echo "== $*"; }

section "cpack"
if ! (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") \
    >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack" >&2
    exit 1
fi
arch=$(dpkg --print-architecture)
client="$work/out/voltari_${version}_${arch}.deb"
backend="$work/out/voltari-backend_${version}_${arch}.deb"
for deb in "$client" "$backend"; do
    [ -f "$deb" ] || { ls -l "$work/out" >&2; echo "FAIL: no $(basename "$deb")" >&2; exit 1; }
done

section "control fields"
field() { dpkg-deb --field "$1" "$2"; }
expect_field() { # deb field expected
    local got
    got=$(field "$1" "$2")
    [ "$got" = "$3" ] || fail "$(basename "$1"): $2 is '$got', not '$3'"
}
expect_field "$client" Package voltari
expect_field "$backend" Package voltari-backend
for deb in "$client" "$backend"; do
    expect_field "$deb" Version "$version"
    expect_field "$deb" Architecture "$arch"
done
expect_field "$client" Section net
dpkg-deb --info "$client" >/dev/null || fail "dpkg-deb --info voltari"
# Depends as a list of package names, one a line.
depends() { field "$1" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/^ *//; s/ *$//' | sort -u; }
for name in ppp pptp-linux xl2tpd qt6-qpa-plugins libqt6core6 libqt6gui6 libqt6widgets6 \
            libqt6webenginewidgets6 'libcurl4|libcurl3t64-gnutls|libcurl4t64'; do
    depends "$client" | grep -Eqx "$name" || fail "voltari does not depend on $name"
done
depends "$backend" | grep -qx libqt6core6 || fail "voltari-backend does not depend on libqt6core6"
depends "$backend" | grep -Eqx 'ppp|pptp-linux|xl2tpd' && fail "voltari-backend depends on the diallers"

section "contents"
contents() { dpkg-deb --contents "$1" | awk '{print $6}' | sed 's#^\./#/#; s#/$##'; }
contents "$client" >"$work/client.list"
contents "$backend" >"$work/backend.list"
expect_file() { # list path
    grep -Eqx "$2" "$1" || fail "$(basename "$1" .list) lacks $2"
}
expected=(
    /usr/bin/voltari
    '(/usr)?/lib/systemd/system/voltari-helper\.service'
    '(/usr)?/lib/sysusers\.d/voltari\.conf'
    /usr/share/applications/org\.voltari\.Voltari\.desktop
    /usr/share/metainfo/org\.voltari\.Voltari\.metainfo\.xml
    /usr/share/icons/hicolor/scalable/apps/voltari\.svg
    /usr/share/doc/voltari/copyright
    /usr/share/doc/voltari/changelog\.gz
    /usr/share/man/man1/voltari\.1\.gz
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/voltari\.png")
done
[ "$has_helper" = 1 ] && expected+=(/usr/libexec/voltari/voltari-helper)
for path in "${expected[@]}"; do expect_file "$work/client.list" "$path"; done
for path in /usr/bin/voltari-backend /usr/share/voltari-backend/demo\.json \
            /usr/share/doc/voltari-backend/copyright /usr/share/man/man1/voltari-backend\.1\.gz; do
    expect_file "$work/backend.list" "$path"
done
grep -E 'voltari-backend|demo\.json' "$work/client.list" && fail "voltari holds the back end"
grep -Ex '/usr/bin/voltari|.*voltari-helper.*' "$work/backend.list" && fail "voltari-backend holds the client"
grep -Ei 'test|gtest|/include/|\.a$' "$work/client.list" "$work/backend.list" &&
    fail "a package holds test or build files"
for deb in "$client" "$backend"; do
    dpkg-deb --contents "$deb" | awk '$2 != "root/root"' | grep . && fail "files not owned by root"
done

section "extracted files"
root="$work/root"
dpkg-deb -x "$client" "$root"
dpkg-deb -e "$client" "$work/control"
for size in "${sizes[@]}"; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/voltari.png"
    [ -f "$png" ] || continue
    # PNG signature, then the IHDR chunk: width and height as 32-bit big-endian numbers.
    read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
    w=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
    h=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "voltari.png at ${size}x${size} is ${w}x${h}"
done
grep -q 'viewBox="0 0 64 64"' "$root/usr/share/icons/hicolor/scalable/apps/voltari.svg" ||
    fail "the scalable icon is not a 64x64 SVG"

unit=$(find "$root" -path '*/systemd/system/voltari-helper.service' | head -n 1)
helper_cmd='/usr/libexec/voltari/voltari-helper --socket /run/voltari/helper.sock --group voltari --state-dir /var/lib/voltari/helper --runtime-dir /run/voltari --socket-mode 0660'
for line in "Type=simple" "ExecStart=$helper_cmd" "RuntimeDirectory=voltari" \
            "RuntimeDirectoryMode=0755" "StateDirectory=voltari/helper" "Restart=on-failure" \
            "WantedBy=multi-user.target"; do
    grep -qxF "$line" "$unit" || fail "the unit lacks '$line'"
done
# systemd checks the unit offline; it wants the program to exist, so a stand-in is used
# where the helper is not built.
verify_root="$work/verify"
mkdir -p "$verify_root/etc/systemd/system" "$verify_root/usr/libexec/voltari" \
    "$verify_root/usr/lib/systemd"
cp "$unit" "$verify_root/etc/systemd/system/"
# The units it is ordered after and wanted by.
cp -r "$(pkg-config systemd --variable=systemdsystemunitdir)" "$verify_root/usr/lib/systemd/"
if [ -f "$root/usr/libexec/voltari/voltari-helper" ]; then
    cp "$root/usr/libexec/voltari/voltari-helper" "$verify_root/usr/libexec/voltari/"
else
    printf '#!/bin/sh\n' >"$verify_root/usr/libexec/voltari/voltari-helper"
    chmod 755 "$verify_root/usr/libexec/voltari/voltari-helper"
fi
# It reports what it ignores (unknown keys and values) without failing: any output fails.
if ! SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no --root="$verify_root" \
        voltari-helper.service >"$work/verify.log" 2>&1 || [ -s "$work/verify.log" ]; then
    cat "$work/verify.log" >&2
    fail "systemd-analyze verify"
fi

desktop-file-validate "$root/usr/share/applications/org.voltari.Voltari.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.voltari.Voltari.metainfo.xml" ||
    fail "appstreamcli validate"

section "maintainer scripts"
for script in postinst prerm postrm; do
    [ -x "$work/control/$script" ] || fail "no executable $script"
    sh -n "$work/control/$script" || fail "$script does not parse"
done
if [ "$(id -u)" = 0 ] && unshare --mount true 2>/dev/null; then
    unshare --mount bash "$here/maintainer_scripts.sh" "$root" "$work/control" "$work/chroot" \
        "$version" || fail "maintainer scripts in a throw-away root"
else
    echo "not root or no mount namespace: maintainer scripts not run"
fi

section "lintian"
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --display-info "$client" "$backend" ||
        fail "lintian"
else
    echo "lintian not installed"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "packages ok"
