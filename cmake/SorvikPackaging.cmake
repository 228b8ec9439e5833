# Debian packages of the install components (cmake/SorvikInstall.cmake),
# made by `cpack` in a build configured for the prefix /usr (scripts/package):
#   serverdialogs      the module and sorvik-config
#   serverdialogs-dev  headers, CMake package, pkg-config file
#   sorvik-reference   the reference product libraries, server and registry
# Dependencies on other packages come from dpkg-shlibdeps; what it cannot
# see (plug-ins Qt loads at run time) is stated.

set(SORVIK_PACKAGE_CONTACT "ServerDialogs maintainers <maintainers@serverdialogs.invalid>"
  CACHE STRING "The Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME serverdialogs)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${SORVIK_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed with DESTDIR, so that CMAKE_INSTALL_PREFIX is /usr while the
# files are written: the registry file and serverdialogs.pc name /usr, and
# the registry lands in /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime development reference)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A shlibs file for libServerDialogs.so.18, so that a host packaged against
# this release depends on it or a later one. The product libraries have no
# version in their sonames and are left out of it, with a warning.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "Dialogs that configure a Sorvik search and indexing server
 libServerDialogs.so is loaded by a host application to let its user
 configure a Sorvik: search areas, Parselets, file extensions, indexer and
 advanced settings, optimized custom properties, and a reset of the index.
 sorvik-config opens each of its dialogs from the command line.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME serverdialogs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
# Qt Widgets cannot make a window without a platform plug-in; the
# offscreen one serves a machine without a display.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The module loads the product libraries through the registry; without
# them every dialog says which library is missing. Qt's own catalogues
# translate Qt's texts in the module's windows (message box buttons).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "sorvik-reference, qt6-translations-l10n")

set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Headers, CMake package and pkg-config file of ServerDialogs
 For hosts that load libServerDialogs.so with dlopen (the headers declare
 its exports and their pointer types) or link it: find_package(ServerDialogs)
 gives ServerDialogs::ServerDialogs and ServerDialogs::Headers, and
 pkg-config knows serverdialogs.")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME serverdialogs-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)

set(CPACK_COMPONENT_REFERENCE_DESCRIPTION
  "Reference product libraries and server for ServerDialogs
 Working stand-ins for the server API, data-store and comm libraries that
 libServerDialogs.so loads at run time, with the Parselet catalogue, the
 reference server Sorvik (reading CSV and TextTable files), and
 /etc/corvane/registry.ini, which names where they are.")
set(CPACK_DEBIAN_REFERENCE_PACKAGE_NAME sorvik-reference)
set(CPACK_DEBIAN_REFERENCE_PACKAGE_SECTION misc)
# The registry file is the administrator's to change (the ports of other
# servers, for one): an upgrade keeps it.
file(WRITE "${CMAKE_BINARY_DIR}/install/reference/conffiles" "/etc/corvane/registry.ini\n")
set(CPACK_DEBIAN_REFERENCE_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/install/reference/conffiles")

include(CPack)
