# The programs as a user installs them: intro and ending (and the recorder
# and device modules beside them) out of the way under lib/games/tolvane, with their
# launchers in games (Debian's places for games), qztool in bin, man
# pages, the desktop entries with their icon, the demo data, the user's
# guide, the copyright file and changelog.
# `cpack` makes Debian packages of it (cmake/Package.cmake): tolvane, and
# tolvane-dev with the engine for developers.
# Installing (and cpack) takes what was built, never builds again: the
# package test runs while other tests run the programs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(QZ_PRIVATE_DIR lib/games/tolvane)  # not a library folder: no ldconfig for the module
set(QZ_GAMES_DIR games)
install(TARGETS intro ending RUNTIME DESTINATION ${QZ_PRIVATE_DIR} COMPONENT runtime)
# The recorder and device modules beside them, where they look for them.
install(TARGETS qz_recorder qz_device_module LIBRARY DESTINATION ${QZ_PRIVATE_DIR} COMPONENT runtime)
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
    set(filter ${CMAKE_CURRENT_SOURCE_DIR}/packaging/man/options-only.awk)
    add_custom_command(OUTPUT ${QZ_MAN_DIR}/${page}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QZ_MAN_DIR}
      COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DPROGRAM=$<TARGET_FILE:${target}> -DPAGE=${page}
              -DVERSION=${PROJECT_VERSION} -DINCLUDE=${include} -DFILTER=${filter} -DSRC=${CMAKE_CURRENT_SOURCE_DIR}
              -DOUT=${QZ_MAN_DIR}/${page}.1.gz -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManPage.cmake
      DEPENDS ${target} ${include} ${filter} cmake/ManPage.cmake VERBATIM)
    list(APPEND QZ_MANS ${QZ_MAN_DIR}/${page}.1.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${QZ_MANS})
  install(FILES ${QZ_MANS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endif()

include(cmake/Package.cmake)
