#!/usr/bin/env bash
# Runs the voltari package's maintainer scripts as dpkg would, chrooted into a throw-away
# root: the package's files over this machine's /usr (a read-only overlay), a copy of the
# account files in /etc, and no running systemd. Run it under `unshare --mount`: the
# mounts end with the namespace.
# Usage: maintainer_scripts.sh PACKAGE_ROOT CONTROL_DIR CHROOT VERSION
set -euo pipefail

pkg=$1 control=$2 r=$3 version=$4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mount --make-rprivate /

# The package's /lib goes under /usr/lib: this machine's root is merged into /usr.
mkdir -p "$r.usr/usr"
cp -a "$pkg/usr/." "$r.usr/usr/"
if [ -d "$pkg/lib" ]; then cp -a "$pkg/lib/." "$r.usr/usr/lib/"; fi

mkdir -p "$r"/{usr,etc,dev,run,tmp,var/lib/dpkg/info,root}
mount -t overlay overlay -o "lowerdir=$r.usr/usr:/usr" "$r/usr"
for link in bin sbin lib lib64; do
    [ -L "/$link" ] && ln -s "$(readlink "/$link")" "$r/$link"
done
touch "$r/dev/null"
mount --bind /dev/null "$r/dev/null"
for f in passwd group shadow gshadow login.defs nsswitch.conf adduser.conf; do
    [ -e "/etc/$f" ] && cp -a "/etc/$f" "$r/etc/"
done
# The test's root must start without the group, whatever this machine has.
sed -i '/^voltari:/d' "$r/etc/group"
[ -e "$r/etc/gshadow" ] && sed -i '/^voltari:/d' "$r/etc/gshadow"
cp "$control"/postinst "$control"/prerm "$control"/postrm "$r/var/lib/dpkg/info/"

run() { # script arguments...
    local script=$1
    shift
    chroot "$r" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DPKG_MAINTSCRIPT_PACKAGE=voltari \
        DPKG_MAINTSCRIPT_NAME="$script" DPKG_ROOT= \
        "/var/lib/dpkg/info/$script" "$@"
}

wants="$r/etc/systemd/system/multi-user.target.wants/voltari-helper.service"

echo "-- postinst configure (new install)"
run postinst configure "" | tee "$r.out"
grep -q 'sudo adduser \$USER voltari' "$r.out" || fail "postinst does not say how to join the group"
grep -q '^voltari:' "$r/etc/group" || fail "postinst made no group voltari"
if command -v deb-systemd-helper >/dev/null; then
    [ -L "$wants" ] || fail "postinst did not enable the unit"
fi

echo "-- postinst configure (upgrade)"
run postinst configure "$version" >"$r.out"
[ "$(grep -c '^voltari:' "$r/etc/group")" = 1 ] || fail "the upgrade made the group again"
grep -q adduser "$r.out" && fail "the upgrade repeats the group advice"

echo "-- prerm remove, postrm remove"
run prerm remove
run postrm remove
echo "-- postrm purge"
run postrm purge
[ -e "$wants" ] && fail "the unit is still enabled after a purge"
grep -q '^voltari:' "$r/etc/group" || fail "a purge removed the group"
echo "maintainer scripts ok"
