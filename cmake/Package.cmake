# The Debian packages that `cpack` makes of what cmake/Install.cmake
# installs: tolvane (the runtime component) and tolvane-dev (development).
# Debian's changelog (packaging/changelog) names the version with its
# revision: PROJECT_VERSION-1.
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "Tolvane developers")
set(CPACK_PACKAGE_CONTACT "${QZ_CONTACT}")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)  # the programs without their debug information
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME tolvane)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "intro and ending of the Tolvane shooting game, on a virtual PC
The opening (the story prologue over a picture, a space scene, the title)
and the ending (a text crawl over the stars, the closing picture) of
Tolvane, a DOS arcade shooting game. The DOS programs' code runs on a small
virtual PC of its own: VGA, AdLib FM music, PC speaker, keyboard, mouse and
clock, in a window or headless.

A free demo data set made by the project comes with it, and the original
data files play too; the game itself is not included. The programs record
themselves to video files (.mkv, .mp4, .webm), and qztool inspects,
converts and builds their data files.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME tolvane-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# What the installed QzEngineConfig.cmake finds (the package test checks
# that each of them is here).
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "pkg-config, libadplug-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "engine and virtual PC of Tolvane's intro and ending (development files)
The library that Tolvane's intro and ending are built on: the engine
(resource packs, VGA pages, palette and fades, drawing, PCX pictures, the
Johab font and Hangul composition, sprites, keyboard and mouse, the OPL2
driver, timers, the MIDI sequencer, PC-speaker effects) and the virtual PC
it runs on.

Static libraries, headers under /usr/include/qz and a CMake package:
find_package(QzEngine) gives the targets qz::engine and qz::pc.")
include(CPack)
