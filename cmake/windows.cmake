# The Windows build's additions: the manifest (UTF-8 code page) in each
# program, and no console window of their own beyond the one they are
# started from.
enable_language(RC)
set(QZ_WINDOWS_RC ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/tolvane.rc)
set_source_files_properties(${QZ_WINDOWS_RC} PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/tolvane.manifest)
foreach(program intro ending qztool)
  target_sources(${program} PRIVATE ${QZ_WINDOWS_RC})
endforeach()
