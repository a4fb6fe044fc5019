# libzip for the Windows build. Debian ships no MinGW build of libzip, so its
# Debian source package (the same version and patches as the Linux build's
# libzip-dev) is fetched with `apt-get source` (this needs deb-src lines in
# the APT sources; .ci/run adds them) and built here with the cross compiler,
# as a static library against Debian's MinGW zlib (libz-mingw-w64-dev).
#
# Gives the target libzip::zip, as Debian's libzip-dev does on Linux.
# -DTREVALO_LIBZIP_SOURCE=DIR uses sources unpacked elsewhere instead.
include_guard(GLOBAL)

set(TREVALO_LIBZIP_SOURCE "" CACHE PATH "libzip's unpacked sources (empty: apt-get source libzip)")

set(libzip_source "${TREVALO_LIBZIP_SOURCE}")
if(NOT libzip_source)
  set(download ${CMAKE_BINARY_DIR}/libzip-source)
  file(GLOB libzip_source LIST_DIRECTORIES true "${download}/libzip-[0-9]*")
  list(FILTER libzip_source INCLUDE REGEX "/libzip-[0-9.]+$")
  if(NOT libzip_source)
    file(MAKE_DIRECTORY ${download})
    message(STATUS "Fetching libzip's Debian source package (apt-get source libzip)")
    execute_process(COMMAND apt-get source libzip
                    WORKING_DIRECTORY ${download}
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
    file(GLOB libzip_source LIST_DIRECTORIES true "${download}/libzip-[0-9]*")
    list(FILTER libzip_source INCLUDE REGEX "/libzip-[0-9.]+$")
    if(NOT status EQUAL 0 OR NOT libzip_source)
      message(FATAL_ERROR
        "cannot fetch libzip's sources with 'apt-get source libzip':\n${error}\n"
        "Add deb-src lines to the APT sources and run apt-get update (as .ci/run does), "
        "or give unpacked sources with -DTREVALO_LIBZIP_SOURCE=DIR.")
    endif()
  endif()
  list(GET libzip_source 0 libzip_source)
endif()

# The same toolchain, as a full path (it may have been given relative to the
# build or the source folder).
set(libzip_toolchain "${CMAKE_TOOLCHAIN_FILE}")
if(libzip_toolchain AND NOT IS_ABSOLUTE "${libzip_toolchain}")
  if(EXISTS "${CMAKE_BINARY_DIR}/${libzip_toolchain}")
    set(libzip_toolchain "${CMAKE_BINARY_DIR}/${libzip_toolchain}")
  else()
    set(libzip_toolchain "${CMAKE_SOURCE_DIR}/${libzip_toolchain}")
  endif()
endif()

set(libzip_prefix ${CMAKE_BINARY_DIR}/libzip)
set(libzip_library ${libzip_prefix}/lib/libzip.a)
include(ExternalProject)
# Only what reading and writing zip packages needs: deflate through zlib;
# no other compressions, no encryption library, no tools, tests or manuals.
ExternalProject_Add(libzip_build
  SOURCE_DIR ${libzip_source}
  PREFIX ${CMAKE_BINARY_DIR}/libzip-build
  INSTALL_DIR ${libzip_prefix}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${libzip_toolchain}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_INSTALL_LIBDIR=lib
    -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
    -DBUILD_SHARED_LIBS=OFF
    -DZLIB_USE_STATIC_LIBS=ON
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  BUILD_BYPRODUCTS ${libzip_library}
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
file(MAKE_DIRECTORY ${libzip_prefix}/include)
add_library(trevalo_libzip INTERFACE)
add_dependencies(trevalo_libzip libzip_build)
target_include_directories(trevalo_libzip SYSTEM INTERFACE ${libzip_prefix}/include)
# (zipconf.h of a static build marks its functions as not imported from a
# DLL by itself.)
target_link_libraries(trevalo_libzip INTERFACE ${libzip_library} ZLIB::ZLIB advapi32)
add_library(libzip::zip ALIAS trevalo_libzip)
