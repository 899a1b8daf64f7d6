# The browser build (Emscripten): what it takes in place of Debian's
# packages. web.sh drives it; it expects QZ_ADPLUG_SRC (the unpacked source
# package's src/), QZ_WEB_INCLUDE (a folder holding adplug/ and CLI/ for
# the includes) and QZ_WEB_DATA (the demo data, built natively). The floors
# are the native build's; cmake/web_page.cmake makes the page's host and
# module on them.
foreach(var QZ_ADPLUG_SRC QZ_WEB_INCLUDE QZ_WEB_DATA)
  if(NOT ${var})
    message(FATAL_ERROR "the web build needs -D${var}=...; run ./web.sh")
  endif()
endforeach()

set(QZ_WEB_COMMON_FLAGS -O2 -fexceptions)
add_compile_options(${QZ_WEB_COMMON_FLAGS})

# AdPlug's emulators from its source package, for the virtual PC's card.
add_library(qz_adplug_emulators STATIC
  ${QZ_ADPLUG_SRC}/nukedopl.c ${QZ_ADPLUG_SRC}/fmopl.c ${QZ_ADPLUG_SRC}/adlibemu.c
  ${QZ_ADPLUG_SRC}/nemuopl.cpp ${QZ_ADPLUG_SRC}/emuopl.cpp ${QZ_ADPLUG_SRC}/woodyopl.cpp)
target_compile_options(qz_adplug_emulators PRIVATE -w)  # their sources as Debian ships them
target_include_directories(qz_adplug_emulators SYSTEM INTERFACE ${QZ_WEB_INCLUDE})
set(QZ_ADPLUG_TARGET qz_adplug_emulators)
# AdPlug's version from its source package's folder name.
string(REGEX MATCH "adplug-([0-9.]+)" QZ_ADPLUG_DIR_NAME "${QZ_ADPLUG_SRC}")
set(QZ_ADPLUG_VERSION ${CMAKE_MATCH_1})

# CLI11 is headers only.
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${QZ_WEB_INCLUDE})
