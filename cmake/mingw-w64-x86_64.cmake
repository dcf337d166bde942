# Cross-compiles t3dconv.exe for 64-bit Windows with Debian's MinGW-w64
# (packages g++-mingw-w64-x86-64-posix and mingw-w64):
#
#   cmake -S . -B build/windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
#   cmake --build build/windows
#
# The C and C++ runtimes and winpthread are linked statically, so the .exe,
# and the .dll, run on their own. `ctest` in the build directory runs the tests under Wine
# (package wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(T3DCONV_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${T3DCONV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${T3DCONV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${T3DCONV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${T3DCONV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine through a wrapper made by the top
# CMakeLists.txt from cmake/wine-run.in: it quiets Wine's debug channels and
# gives each build directory a Wine prefix of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
