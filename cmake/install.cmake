# What `cmake --install` puts in place: the shared library with its version links, the public headers,
# nexrun, a CMake package that gives the target nexapi::nexapi, and a pkg-config file.

include(CMakePackageConfigHelpers)

set(NEXAPI_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/nexapi)

# Outside the build tree, the library brings its headers with it.
target_include_directories(nexapi INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

# nexrun finds the library beside it, wherever the prefix is.
set_target_properties(nexrun PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

install(TARGETS nexapi EXPORT nexapiTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development)
install(TARGETS nexrun RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY include/nexapi DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
  FILES_MATCHING PATTERN "*.h")

install(EXPORT nexapiTargets NAMESPACE nexapi:: DESTINATION ${NEXAPI_CMAKE_DIR} COMPONENT Development)
configure_package_config_file(cmake/nexapiConfig.cmake.in ${PROJECT_BINARY_DIR}/nexapiConfig.cmake
  INSTALL_DESTINATION ${NEXAPI_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nexapiConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nexapiConfig.cmake ${PROJECT_BINARY_DIR}/nexapiConfigVersion.cmake
  DESTINATION ${NEXAPI_CMAKE_DIR} COMPONENT Development)

# The file finds the prefix from where it stands, so a copy installed with --prefix elsewhere still works.
file(RELATIVE_PATH NEXAPI_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" NEXAPI_PC_TO_PREFIX "${NEXAPI_PC_TO_PREFIX}")
configure_file(cmake/nexapi.pc.in ${PROJECT_BINARY_DIR}/nexapi.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/nexapi.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)
