# Cross-building for 64-bit Windows with Debian's MinGW-w64 (posix
# threads, for std::thread). QZ_WIN_DEPS is the prefix that
# tools/windows-deps.sh fills with the libraries built from Debian's
# sources; ./windows.sh passes it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QZ_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QZ_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QZ_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QZ_MINGW}-windres)

if(NOT QZ_WIN_DEPS AND DEFINED ENV{QZ_WIN_DEPS})
  set(QZ_WIN_DEPS $ENV{QZ_WIN_DEPS})
endif()
if(NOT QZ_WIN_DEPS)
  message(FATAL_ERROR "QZ_WIN_DEPS: the prefix tools/windows-deps.sh built (./windows.sh passes it)")
endif()
# The try_compile projects see it too.
set(ENV{QZ_WIN_DEPS} ${QZ_WIN_DEPS})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QZ_WIN_DEPS)

set(CMAKE_FIND_ROOT_PATH ${QZ_WIN_DEPS} /usr/${QZ_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the prefix's and MinGW's package files.
set(ENV{PKG_CONFIG_LIBDIR} "${QZ_WIN_DEPS}/lib/pkgconfig:/usr/${QZ_MINGW}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "")
set(PKG_CONFIG_ARGN --static CACHE STRING "")  # the static libraries' own dependencies too

# Tests and tools run under Wine.
find_program(QZ_WINE wine)
if(QZ_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QZ_WINE})
endif()
