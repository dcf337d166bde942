# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE), with
# T3DCONV_SHARED_LIBRARY naming the built shared library: the Debian package
# holding it depends on what dpkg-shlibdeps finds that it needs.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# dpkg-shlibdeps runs in a source package: a folder with debian/control.
set(source_package ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps)
file(MAKE_DIRECTORY ${source_package}/debian)
file(TOUCH ${source_package}/debian/control)
# Its warning that the library is not yet where the package puts it is
# shown only when it fails.
execute_process(COMMAND dpkg-shlibdeps -O ${T3DCONV_SHARED_LIBRARY} WORKING_DIRECTORY ${source_package}
  OUTPUT_VARIABLE substitutions ERROR_VARIABLE errors RESULT_VARIABLE failed)
if(failed OR NOT substitutions MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps ${T3DCONV_SHARED_LIBRARY}: ${errors}${substitutions}")
endif()
set(CPACK_DEBIAN_LIBS_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
