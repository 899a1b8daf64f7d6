# The programs as a user installs them: intro and ending out of the way
# under lib/tolvane with their launchers in games (Debian's place for
# games' commands), qztool in bin, man pages, the desktop entries with their
# icon, the demo data, the user's guide, the copyright file and changelog.
# `cpack` makes Debian packages of it: tolvane, and tolvane-dev with the
# engine for developers.
# Installing (and cpack) takes what was built, never builds again: the
# package test runs while other tests run the programs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(QZ_PRIVATE_DIR lib/tolvane)
set(QZ_GAMES_DIR games)
install(TARGETS intro ending RUNTIME DESTINATION ${QZ_PRIVATE_DIR} COMPONENT runtime)
foreach(program intro ending)
  install(PROGRAMS packaging/tolvane-launcher.sh DESTINATION ${QZ_GAMES_DIR}
    RENAME tolvane-${program} COMPONENT runtime)
  install(FILES packaging/tolvane-${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
endforeach()
install(TARGETS qztool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(DIRECTORY ${QZ_DEMO_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvane/demo-data COMPONENT runtime)
install(FILES ${QZ_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps COMPONENT runtime)

# The copyright file (machine-readable, Debian's format) with the fonts'
# licence from the font kit, and Debian's compressed changelog; both
# packages carry them.
set(QZ_CONTACT "Tolvane developers <tolvane@users.noreply.invalid>")
file(READ assets/fontkit/OFL.txt QZ_OFL_TEXT)
string(FIND "${QZ_OFL_TEXT}" "SIL OPEN FONT LICENSE" ofl_start)
string(SUBSTRING "${QZ_OFL_TEXT}" ${ofl_start} -1 QZ_OFL_TEXT)
string(STRIP "${QZ_OFL_TEXT}" QZ_OFL_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" QZ_OFL_TEXT "${QZ_OFL_TEXT}")
string(REGEX REPLACE "\n" "\n " QZ_OFL_TEXT " ${QZ_OFL_TEXT}")
configure_file(packaging/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright @ONLY)
set(QZ_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.Debian.gz)
add_custom_command(OUTPUT ${QZ_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.Debian
  COMMAND gzip -9nf ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.Debian
  DEPENDS packaging/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${QZ_CHANGELOG})
foreach(component_doc "runtime|tolvane" "development|tolvane-dev")
  string(REPLACE "|" ";" fields "${component_doc}")
  list(GET fields 0 component)
  list(GET fields 1 package)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/copyright ${QZ_CHANGELOG}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
# What lintian would say and why it does not apply (packaging/lintian/).
install(FILES packaging/lintian/tolvane DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT runtime)
install(FILES packaging/lintian/tolvane-dev DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT development)
install(FILES doc/guide.md assets/fontkit/SOURCES.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolvane COMPONENT runtime)

# Man pages: the options from the programs' own --help, so they cannot
# drift from it; the rest from packaging/man/PAGE.h2m. Dated from the
# commit, compressed.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(QZ_MAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/man)
  set(QZ_MANS)
  foreach(page_line "intro|tolvane-intro" "ending|tolvane-ending" "qztool|qztool")
    string(REPLACE "|" ";" fields "${page_line}")
    list(GET fields 0 target)
    list(GET fields 1 page)
    set(include ${CMAKE_CURRENT_SOURCE_DIR}/packaging/man/${page}.h2m)
    add_custom_command(OUTPUT ${QZ_MAN_DIR}/${page}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QZ_MAN_DIR}
      COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DPROGRAM=$<TARGET_FILE:${target}> -DPAGE=${page}
              -DVERSION=${PROJECT_VERSION} -DINCLUDE=${include} -DSRC=${CMAKE_CURRENT_SOURCE_DIR}
              -DOUT=${QZ_MAN_DIR}/${page}.1.gz -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManPage.cmake
      DEPENDS ${target} ${include} cmake/ManPage.cmake VERBATIM)
    list(APPEND QZ_MANS ${QZ_MAN_DIR}/${page}.1.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${QZ_MANS})
  install(FILES ${QZ_MANS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endif()

# The packages. Debian's changelog (packaging/changelog) names the version
# with its revision: PROJECT_VERSION-1.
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
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "pkg-config, libadplug-dev, libsoxr-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "engine and virtual PC of Tolvane's intro and ending (development files)
The library that Tolvane's intro and ending are built on: the engine
(resource packs, VGA pages, palette and fades, drawing, PCX pictures, the
Johab font and Hangul composition, sprites, keyboard and mouse, the OPL2
driver, timers, the MIDI sequencer, PC-speaker effects) and the virtual PC
it runs on.

Static libraries, headers under /usr/include/qz and a CMake package:
find_package(QzEngine) gives the targets qz::engine and qz::pc.")
include(CPack)
