# Runs at install time (install(CODE)): writes the helper's unit with the helper's installed
# path. Expects VOLTARI_UNIT_TEMPLATE, VOLTARI_UNIT_DIR and VOLTARI_HELPER_RELATIVE.
set(unit_dir "${VOLTARI_UNIT_DIR}")
if(NOT IS_ABSOLUTE "${unit_dir}")
  set(unit_dir "${CMAKE_INSTALL_PREFIX}/${unit_dir}")
endif()
set(VOLTARI_HELPER_PATH "${CMAKE_INSTALL_PREFIX}/${VOLTARI_HELPER_RELATIVE}")
set(unit "$ENV{DESTDIR}${unit_dir}/voltari-helper.service")
message(STATUS "Installing: ${unit}")
file(READ "${VOLTARI_UNIT_TEMPLATE}" template)
string(CONFIGURE "${template}" content @ONLY)
file(WRITE "${unit}" "${content}")
file(CHMOD "${unit}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${unit}")
