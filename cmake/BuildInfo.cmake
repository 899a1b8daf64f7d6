# Writes the build's version and commit into OUT, touching it only when
# they changed, so a rebuild after a commit says which commit it is.
execute_process(COMMAND git -C "${SRC}" describe --always --dirty --abbrev=12
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR commit STREQUAL "")
  set(commit "unknown")
endif()
set(text "// Made by cmake/BuildInfo.cmake.\n#pragma once\n#define QZ_VERSION \"${VERSION}\"\n#define QZ_COMMIT \"${commit}\"\n#define QZ_ADPLUG_VERSION \"${ADPLUG}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
