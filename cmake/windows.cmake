# The Windows build's additions: the manifest (UTF-8 code page) in each
# program, and console programs, so that a prompt waits for them, shows
# their messages in order and gets their exit status (host/util's
# port_console lets a console made for intro or ending alone go).
enable_language(RC)
set(QZ_WINDOWS_RC ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/tolvane.rc)
set_source_files_properties(${QZ_WINDOWS_RC} PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/tolvane.manifest)
foreach(program intro ending qztool)
  target_sources(${program} PRIVATE ${QZ_WINDOWS_RC})
endforeach()
# SDL2's package links whatever uses it as a GUI program (-mwindows).
get_target_property(QZ_SDL2_LINKS SDL2::SDL2 INTERFACE_LINK_LIBRARIES)
if(QZ_SDL2_LINKS)
  list(REMOVE_ITEM QZ_SDL2_LINKS -mwindows)
  set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES "${QZ_SDL2_LINKS}")
endif()
