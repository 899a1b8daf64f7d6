# The page's host floor and its module qz.js/qz.wasm/qz.data, on the
# native build's pc, engine and flow floors.

# The host but for the native faces: the SDL window and sound device, the
# device module, the recorder module (FFmpeg), the native start-up and the
# Windows port. The sinks say themselves what they cannot do here (no
# recording, no .vgz).
file(GLOB_RECURSE QZ_HOST_SOURCES CONFIGURE_DEPENDS host/*.cpp)
list(TRANSFORM QZ_RECORDER_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE QZ_PAGE_RECORDER_PATHS)
list(REMOVE_ITEM QZ_HOST_SOURCES ${QZ_PAGE_RECORDER_PATHS})
list(FILTER QZ_HOST_SOURCES EXCLUDE REGEX
  "/(host/video/(sdl_window|lazy_window|caption_overlay|present_thread|refresh_source|x11_display|x11_display_none|x11_refreshes|x11_refreshes_none|compositor_refreshes)|host/audio/(sdl_audio_output|system_sound_device|pulse_output)|host/session/native_faces|host/devices/[a-z_]+|host/util/(shared_module|system_fallback)|[a-z_/]+_windows)\\.cpp$")
add_library(qz_host STATIC ${QZ_HOST_SOURCES})
target_link_libraries(qz_host PUBLIC qz_pc PRIVATE CLI11::CLI11)
add_dependencies(qz_host qz_build_info)
target_include_directories(qz_host PRIVATE ${QZ_GENERATED_DIR})
qz_caption_assets(qz_host ${QZ_GENERATED_DIR})

# The module; SOURCES and EXPORTS add sources and exported functions (the
# bench build's).
function(qz_page target)
  cmake_parse_arguments(PAGE "" "" "SOURCES;EXPORTS" ${ARGN})
  add_executable(${target} apps/web_main.cpp apps/editions.cpp ${PAGE_SOURCES})
  target_link_libraries(${target} PRIVATE qz_flow qz_host)
  # main, and the presenter the page's animation frames ask (web_canvas).
  set(exports "'_main','_qz_present','_qz_picture_waiting','_qz_shown_frame'")
  foreach(e ${PAGE_EXPORTS})
    string(APPEND exports ",'_${e}'")
  endforeach()
  target_link_options(${target} PRIVATE ${QZ_WEB_COMMON_FLAGS}
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE=1 -sEXPORT_NAME=createQz -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0 -sINVOKE_RUN=0
    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']"
    "-sEXPORTED_FUNCTIONS=[${exports}]"
    --preload-file ${QZ_WEB_DATA}@/demo)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" OUTPUT_NAME qz)
  file(GLOB data_files ${QZ_WEB_DATA}/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${data_files})
endfunction()

qz_page(qz)
# The page with the OPL emulators' speed measure in it, for
# bench/web/page_cpu.js: bench-page/qz.js in place of the shipped one.
if(QZ_BUILD_BENCH)
  qz_page(qz_bench_page SOURCES bench/web/opl_speed.cpp EXPORTS qz_opl_real_time_factor)
  set_target_properties(qz_bench_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bench-page)
  set_target_properties(qz_bench_page PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
