# The browser build (Emscripten): the same engine and flow, the web frontend
# and host, and AdPlug's emulators from its source package. web.sh drives
# it; it expects QZ_ADPLUG_SRC (the unpacked source package's src/),
# QZ_WEB_INCLUDE (a folder holding adplug/ and CLI/ for the includes) and
# QZ_WEB_DATA (the demo data, built natively).
foreach(var QZ_ADPLUG_SRC QZ_WEB_INCLUDE QZ_WEB_DATA)
  if(NOT ${var})
    message(FATAL_ERROR "the web build needs -D${var}=...; run ./web.sh")
  endif()
endforeach()

set(QZ_WEB_COMMON_FLAGS -O2 -fexceptions)
add_compile_options(${QZ_WEB_COMMON_FLAGS})

add_library(qz_adplug_emulators STATIC
  ${QZ_ADPLUG_SRC}/nukedopl.c ${QZ_ADPLUG_SRC}/fmopl.c ${QZ_ADPLUG_SRC}/adlibemu.c
  ${QZ_ADPLUG_SRC}/nemuopl.cpp ${QZ_ADPLUG_SRC}/emuopl.cpp ${QZ_ADPLUG_SRC}/woodyopl.cpp)
target_compile_options(qz_adplug_emulators PRIVATE -w)  # their sources as Debian ships them

# Everything but the SDL window and sound device, the recorder module
# (FFmpeg's libraries) and the native host. The sinks say themselves what
# they cannot do here (no recording, no .vgz).
file(GLOB_RECURSE QZ_WEB_SOURCES CONFIGURE_DEPENDS pc/*.cpp engine/*.cpp flow/*.cpp host/*.cpp)
list(TRANSFORM QZ_RECORDER_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE QZ_WEB_RECORDER_PATHS)
list(REMOVE_ITEM QZ_WEB_SOURCES ${QZ_WEB_RECORDER_PATHS})
list(FILTER QZ_WEB_SOURCES EXCLUDE REGEX
  "/(host/video/(sdl_window|lazy_window|caption_overlay)|host/audio/(audio_output|system_sound_device|pulse_output)|host/session/native_faces|[a-z_/]+_windows|host/video/(x11_display_none|x11_refreshes|x11_refreshes_none))\\.cpp$")
list(APPEND QZ_WEB_SOURCES apps/web_main.cpp apps/editions.cpp)

# The version and the commit, for --version, as natively; AdPlug's version
# from its source package's folder name.
string(REGEX MATCH "adplug-([0-9.]+)" QZ_ADPLUG_DIR_NAME "${QZ_ADPLUG_SRC}")
set(QZ_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
add_custom_target(qz_build_info
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_CURRENT_SOURCE_DIR} -DOUT=${QZ_GENERATED_DIR}/build_info.h
          -DVERSION=${PROJECT_VERSION} -DADPLUG=${CMAKE_MATCH_1} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/BuildInfo.cmake
  BYPRODUCTS ${QZ_GENERATED_DIR}/build_info.h VERBATIM)

add_executable(qz ${QZ_WEB_SOURCES} bench/web/opl_speed.cpp)
target_include_directories(qz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${QZ_GENERATED_DIR})
add_dependencies(qz qz_build_info)
include(${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedFile.cmake)
qz_caption_assets(qz ${QZ_GENERATED_DIR})
target_include_directories(qz SYSTEM PRIVATE ${QZ_WEB_INCLUDE})
target_link_libraries(qz PRIVATE qz_adplug_emulators)
target_link_options(qz PRIVATE ${QZ_WEB_COMMON_FLAGS}
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1 -sEXPORT_NAME=createQz -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0 -sINVOKE_RUN=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']"
  "-sEXPORTED_FUNCTIONS=['_main','_qz_opl_real_time_factor']"
  --preload-file ${QZ_WEB_DATA}@/demo)
set_target_properties(qz PROPERTIES SUFFIX ".js")
file(GLOB QZ_WEB_DATA_FILES ${QZ_WEB_DATA}/*)
set_property(TARGET qz APPEND PROPERTY LINK_DEPENDS ${QZ_WEB_DATA_FILES})
