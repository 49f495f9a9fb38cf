# CPack: a .deb per install component, `voltari` (client) and `voltari-backend` (the
# reference back end, for development).
#   cpack -G DEB --config build/CPackConfig.cmake -B <dir>   or   cmake --build build --target package
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "voltari")
set(CPACK_PACKAGE_VENDOR "Voltari")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${VOLTARI_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
# The unit and the sysusers file go where systemd looks, outside the prefix; DESTDIR keeps
# them in the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_COMPONENTS_ALL client backend)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VOLTARI_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME "voltari")
# pppd with pptp and xl2tpd dial the lines; the X11 platform plugin draws the windows;
# postinst makes the group with addgroup where systemd-sysusers is missing.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "ppp, pptp-linux, xl2tpd, qt6-qpa-plugins, adduser")
# The first line of each description is its synopsis.
set(CPACK_DEBIAN_CLIENT_DESCRIPTION
  "Network accelerator: client of the Voltari VPN service
Voltari logs in to the Voltari service, lists its VPN lines by area with
their latency, and dials the chosen line over PPTP or L2TP. It sets routes
and DNS around the tunnel, redials after drops, and can change lines on a
timer or with a hotkey.
.
The package holds the client, its privileged helper (a systemd service that
changes routes and DNS and dials for the members of the group voltari only),
a menu entry, icons and AppStream metadata.")
set(CPACK_DEBIAN_CLIENT_PACKAGE_CONTROL_EXTRA
  "${PROJECT_SOURCE_DIR}/packaging/debian/postinst"
  "${PROJECT_SOURCE_DIR}/packaging/debian/prerm"
  "${PROJECT_SOURCE_DIR}/packaging/debian/postrm")

set(CPACK_DEBIAN_BACKEND_PACKAGE_NAME "voltari-backend")
set(CPACK_DEBIAN_BACKEND_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_BACKEND_DESCRIPTION
  "reference back end of the Voltari service, for development
A small server that answers like the Voltari service's web back end and
runs simulated line servers on loopback addresses, with a demo fixture of
accounts, cards and lines. For developing and testing the client; not
needed to use it.")

include(CPack)
