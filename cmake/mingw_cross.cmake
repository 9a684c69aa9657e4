# What the MinGW-w64 cross build (cmake/mingw-w64-x86_64.cmake) needs beyond the
# toolchain: no window (Debian has no Qt for MinGW), executables that run on their own,
# and GoogleTest and CLI11 built for the target from the host's sources.
if(CRDS_BUILD_GUI OR CRDS_BUILD_BENCH OR CRDS_FUZZ)
  message(STATUS "MinGW build: the window, the benchmarks and the fuzzers are left out")
endif()
set(CRDS_BUILD_GUI OFF)
set(CRDS_BUILD_BENCH OFF)
set(CRDS_FUZZ OFF)

# libgcc, libstdc++ and winpthread linked in: crds-cli.exe needs no DLL beside it. A
# release build is stripped (1.5 MB instead of 26 MB with its debug information).
add_link_options(-static $<$<CONFIG:Release,MinSizeRel>:-s>)

# GoogleTest from Debian's source package, compiled with this toolchain.
set(CRDS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
if(NOT EXISTS ${CRDS_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${CRDS_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${CRDS_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# CLI11 is header-only: the host's headers, copied alone so that no other host header
# can reach the target's compiler.
find_path(CRDS_CLI11_HOST_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT CRDS_CLI11_HOST_INCLUDE)
  message(FATAL_ERROR "No CLI11 headers in /usr/include (Debian package libcli11-dev)")
endif()
file(COPY ${CRDS_CLI11_HOST_INCLUDE}/CLI DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/host-headers)
