# The programs as a user installs them: intro and ending out of the way
# under lib/tolvane with launchers in bin, qztool, man pages, the desktop
# entries with their icon, the demo data, README and the fonts' licences.
# `cpack` makes Debian packages of it: tolvane, and tolvane-dev with the
# engine for developers.
# Installing (and cpack) takes what was built, never builds again: the
# package test runs while other tests run the programs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(QZ_PRIVATE_DIR lib/tolvane)
install(TARGETS intro ending RUNTIME DESTINATION ${QZ_PRIVATE_DIR} COMPONENT runtime)
# The recorder module beside them, where they look for it.
install(TARGETS qz_recorder LIBRARY DESTINATION ${QZ_PRIVATE_DIR} COMPONENT runtime)
foreach(program intro ending)
  install(PROGRAMS packaging/tolvane-launcher.sh DESTINATION ${CMAKE_INSTALL_BINDIR}
    RENAME tolvane-${program} COMPONENT runtime)
  install(FILES packaging/tolvane-${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
endforeach()
install(TARGETS qztool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(DIRECTORY ${QZ_DEMO_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvane/demo-data COMPONENT runtime)
install(FILES ${QZ_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps COMPONENT runtime)

# The fonts' licences come with the font kit: Debian's copyright files of
# the fonts it was made from.
set(QZ_DOC_FILES README.md assets/fontkit/SOURCES.md)
foreach(font fonts-noto-cjk xfonts-terminus)
  if(EXISTS /usr/share/doc/${font}/copyright)
    configure_file(/usr/share/doc/${font}/copyright ${CMAKE_CURRENT_BINARY_DIR}/licences/${font}.copyright COPYONLY)
    list(APPEND QZ_DOC_FILES ${CMAKE_CURRENT_BINARY_DIR}/licences/${font}.copyright)
  endif()
endforeach()
install(FILES ${QZ_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolvane COMPONENT runtime)

# Man pages from the programs' own --help, so they cannot drift from it.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(QZ_MAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/man)
  set(QZ_MANS)
  foreach(page_line "intro|tolvane-intro|the opening of Tolvane on its own virtual PC"
               "ending|tolvane-ending|the ending of Tolvane on its own virtual PC"
               "qztool|qztool|inspect, convert and build the data files of Tolvane's intro and ending")
    string(REPLACE "|" ";" fields "${page_line}")
    list(GET fields 0 target)
    list(GET fields 1 page)
    list(GET fields 2 summary)
    add_custom_command(OUTPUT ${QZ_MAN_DIR}/${page}.1
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QZ_MAN_DIR}
      COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME --unset=XDG_PICTURES_DIR HOME=~ SOURCE_DATE_EPOCH=0
              ${HELP2MAN} --no-info --no-discard-stderr --name=${summary} --output=${QZ_MAN_DIR}/${page}.1
              $<TARGET_FILE:${target}>
      DEPENDS ${target} VERBATIM)
    list(APPEND QZ_MANS ${QZ_MAN_DIR}/${page}.1)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${QZ_MANS})
  install(FILES ${QZ_MANS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endif()

set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "Tolvane port developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tolvane's intro and ending, native, with a free demo data set")
set(CPACK_PACKAGE_CONTACT "Tolvane port developers <tolvane@localhost>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME tolvane)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME tolvane-dev)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
