# What `cmake --install` puts in place, in three components, and the Debian
# packages CPack makes of them (cmake/SorvikPackaging.cmake):
#   runtime      libServerDialogs.so, sorvik-config and its manual page
#   development  the public headers, the CMake package ServerDialogs and
#                serverdialogs.pc
#   reference    the reference product libraries with their Parselet
#                catalogue, the reference server, and the registry file that
#                names where they are
# Included from the top CMakeLists.txt after every folder, so that the
# targets and the reference registry lines exist.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SORVIK_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/ServerDialogs")
# Product libraries are found through the registry, never by the dynamic
# loader: they live in a folder of their own, the server beside other
# programs that users do not start by name.
set(SORVIK_INSTALL_REFERENCE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/corvane")
set(SORVIK_INSTALL_REFERENCE_BINDIR "${CMAKE_INSTALL_LIBEXECDIR}/corvane")

# A file that names installed folders is written when it is installed, for
# the prefix it is installed to (`cmake --install --prefix`, CPack's), not
# the one configured. The template's @prefix@, @libdir@, @includedir@,
# @reference_libdir@ and @reference_bindir@ become those folders, @version@
# the project's version. A destination "SYSCONFDIR/..." lies in the
# configuration folder: /etc for the prefixes /usr and /, else PREFIX/etc.
function(sorvik_install_configured template destination component)
  install(CODE "
    set(SORVIK_TEMPLATE [[${template}]])
    set(SORVIK_DESTINATION [[${destination}]])
    set(SORVIK_VERSION [[${PROJECT_VERSION}]])
    set(SORVIK_LIBDIR [[${CMAKE_INSTALL_LIBDIR}]])
    set(SORVIK_INCLUDEDIR [[${CMAKE_INSTALL_INCLUDEDIR}]])
    set(SORVIK_REFERENCE_LIBDIR [[${SORVIK_INSTALL_REFERENCE_LIBDIR}]])
    set(SORVIK_REFERENCE_BINDIR [[${SORVIK_INSTALL_REFERENCE_BINDIR}]])
    include([[${PROJECT_SOURCE_DIR}/cmake/SorvikInstallConfigured.cmake]])
  " COMPONENT ${component})
endfunction()

# --- runtime --------------------------------------------------------------

install(TARGETS ServerDialogs sorvik_abi EXPORT ServerDialogsTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT runtime NAMELINK_COMPONENT development
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
set_target_properties(sorvik_abi PROPERTIES EXPORT_NAME Headers)

install(TARGETS sorvik-config RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime)
# sorvik-config finds the module installed with it from its own folder.
file(RELATIVE_PATH _libdir_from_bindir "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
target_compile_definitions(sorvik-config PRIVATE
  SORVIK_INSTALLED_MODULE="${_libdir_from_bindir}/$<TARGET_SONAME_FILE_NAME:ServerDialogs>")

# Debian keeps manual pages compressed; man reads them either way.
install(CODE "
  set(_manual \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/sorvik-config.1.gz\")
  message(STATUS \"Installing: \${_manual}\")
  get_filename_component(_folder \"\${_manual}\" DIRECTORY)
  file(MAKE_DIRECTORY \"\${_folder}\")
  file(ARCHIVE_CREATE OUTPUT \"\${_manual}\" PATHS [[${PROJECT_SOURCE_DIR}/host/sorvik-config.1]]
    FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_manual}\")
" COMPONENT runtime)

# --- development ----------------------------------------------------------

install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/sorvik" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
  COMPONENT development FILES_MATCHING PATTERN "*.h")

install(EXPORT ServerDialogsTargets NAMESPACE ServerDialogs:: DESTINATION "${SORVIK_INSTALL_CMAKEDIR}"
  COMPONENT development)
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/ServerDialogsConfig.cmake.in"
  "${CMAKE_BINARY_DIR}/install/ServerDialogsConfig.cmake"
  INSTALL_DESTINATION "${SORVIK_INSTALL_CMAKEDIR}")
# A host built for one major version keeps working with its later releases.
write_basic_package_version_file("${CMAKE_BINARY_DIR}/install/ServerDialogsConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_BINARY_DIR}/install/ServerDialogsConfig.cmake"
  "${CMAKE_BINARY_DIR}/install/ServerDialogsConfigVersion.cmake"
  DESTINATION "${SORVIK_INSTALL_CMAKEDIR}" COMPONENT development)

sorvik_install_configured("${CMAKE_CURRENT_LIST_DIR}/serverdialogs.pc.in"
  "${CMAKE_INSTALL_LIBDIR}/pkgconfig/serverdialogs.pc" development)

# --- reference ------------------------------------------------------------

get_property(_reference_libraries GLOBAL PROPERTY SORVIK_REFERENCE_LIBRARIES)
install(TARGETS ${_reference_libraries}
  LIBRARY DESTINATION "${SORVIK_INSTALL_REFERENCE_LIBDIR}" COMPONENT reference)
install(TARGETS Sorvik RUNTIME DESTINATION "${SORVIK_INSTALL_REFERENCE_BINDIR}" COMPONENT reference)
# The data-store library reads its catalogue from its own folder.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/reference/vekex/catalogue/"
  DESTINATION "${SORVIK_INSTALL_REFERENCE_LIBDIR}" COMPONENT reference
  FILES_MATCHING PATTERN "*.xml" PATTERN "*.png")

# The installed registry holds the lines of the build's, with the build's
# folders replaced by the installed ones.
get_property(_registry GLOBAL PROPERTY SORVIK_REFERENCE_REGISTRY)
list(JOIN _registry "\n" _registry)
string(REPLACE "${CMAKE_BINARY_DIR}/reference/lib" "@reference_libdir@" _registry "${_registry}")
string(REPLACE "${CMAKE_BINARY_DIR}/reference/bin" "@reference_bindir@" _registry "${_registry}")
string(FIND "${_registry}" "${CMAKE_BINARY_DIR}" _build_folder_left)
if(NOT _build_folder_left EQUAL -1)
  message(FATAL_ERROR "A line of the reference registry names a build folder that is not installed:\n${_registry}")
endif()
file(WRITE "${CMAKE_BINARY_DIR}/install/registry.ini.in" "${_registry}\n")
sorvik_install_configured("${CMAKE_BINARY_DIR}/install/registry.ini.in" "SYSCONFDIR/corvane/registry.ini" reference)

include(SorvikPackaging)
