# The captions' English table (assets/captions/en.tsv), built into `target`.
function(qz_english_captions target generated_dir)
  set(table ${PROJECT_SOURCE_DIR}/assets/captions/en.tsv)
  file(READ ${table} QZ_ENGLISH_CAPTIONS)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/english_captions.cpp.in ${generated_dir}/english_captions.cpp @ONLY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  target_sources(${target} PRIVATE ${generated_dir}/english_captions.cpp)
endfunction()
