# Cross-compiles trevalo.exe for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix), and runs what the build and the tests must
# run under Wine (wine64):
#   cmake -S . -B build-win --toolchain cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TREVALO_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix flavour: its C++ library has std::thread and friends.
set(CMAKE_C_COMPILER ${TREVALO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TREVALO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TREVALO_MINGW_TRIPLET}-windres)

# Libraries and headers for the target come from the MinGW sysroot only
# (libz-mingw-w64-dev puts zlib there); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TREVALO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs the test programs. Under Wine the build machine's "/" is drive
# Z:, so paths compiled into the tests are given with that drive.
find_program(TREVALO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TREVALO_WINE)
  set(TREVALO_WINE_DRIVE "Z:" CACHE STRING "The drive under which Wine shows the build machine's /")
endif()
