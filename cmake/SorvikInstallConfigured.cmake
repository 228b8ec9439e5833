# Runs inside `cmake --install` (see sorvik_install_configured): writes
# SORVIK_TEMPLATE to SORVIK_DESTINATION under the prefix being installed to,
# naming that prefix's folders and the version.

cmake_path(SET prefix NORMALIZE "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")
if(prefix STREQUAL "/" OR prefix STREQUAL "/usr")
  set(_sysconfdir "/etc")
else()
  set(_sysconfdir "${prefix}/etc")
endif()

# A folder given relative to the prefix, or absolute.
function(_sorvik_installed path out)
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${prefix}" NORMALIZE OUTPUT_VARIABLE absolute)
  set(${out} "${absolute}" PARENT_SCOPE)
endfunction()

set(version "${SORVIK_VERSION}")
_sorvik_installed("${SORVIK_LIBDIR}" libdir)
_sorvik_installed("${SORVIK_INCLUDEDIR}" includedir)
_sorvik_installed("${SORVIK_REFERENCE_LIBDIR}" reference_libdir)
_sorvik_installed("${SORVIK_REFERENCE_BINDIR}" reference_bindir)

if(SORVIK_DESTINATION MATCHES "^SYSCONFDIR/(.*)$")
  set(_file "${_sysconfdir}/${CMAKE_MATCH_1}")
else()
  _sorvik_installed("${SORVIK_DESTINATION}" _file)
endif()

set(_written "$ENV{DESTDIR}${_file}")
message(STATUS "Installing: ${_written}")
configure_file("${SORVIK_TEMPLATE}" "${_written}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_written}")
